#pragma once
// What the fuzzers share: a scratch folder of their own, emptied between inputs, where each input
// is written as the file the code under test reads.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace ws::fuzz {

// The process's scratch folder: in shared memory where there is one (writes there cost no disk
// syncs), created on first use and removed at exit.
const std::filesystem::path& ScratchDir();

// Empties the scratch folder, then writes `data` to each of `files` (relative to it).
void WriteInput(const uint8_t* data, size_t size, std::initializer_list<std::string_view> files);

}  // namespace ws::fuzz
