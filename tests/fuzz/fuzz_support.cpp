/*
 * Both functions work on one folder, which the first ScratchDir call makes and later calls return,
 * so a process keeps a single path however many inputs it writes.
 */
#include "tests/fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

namespace ws::fuzz {

namespace fs = std::filesystem;

const fs::path& ScratchDir() {
    static const fs::path dir = [] {
        std::error_code ec;
        const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        // mkdtemp fills in the trailing X characters in place, so the string must be writable and
        // is turned into a path only afterwards.
        std::string pattern = (base / "wokstreet-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(ScratchDir(), ignored);
        });
        return fs::path(pattern);
    }();
    return dir;
}

void WriteInput(const uint8_t* data, size_t size, std::initializer_list<std::string_view> files) {
    const fs::path& dir = ScratchDir();
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) fs::remove_all(entry.path(), ec);
    for (std::string_view file : files) {
        const fs::path path = dir / file;
        // Clearing the folder took its subfolders too, so a nested name such as
        // prefabs/fuzz/a.json needs its parents made again for each input.
        fs::create_directories(path.parent_path(), ec);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
}

}  // namespace ws::fuzz
