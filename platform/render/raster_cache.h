#pragma once
// Rasters on disk, one file an entry, in a form that costs a read and a checksum to load: a
// 24-byte header (magic, width, height, checksum of the pixels) and the RGBA rows as they are.
//
// Several game processes may share the folder. An entry is written to a file of its own and
// renamed into place, so a reader sees a whole entry or none; every read checks the header, the
// length and the checksum, and an entry that fails (a torn write after a power cut, a file of
// the wrong size, anything else) is reported as bad so that the caller drops it and makes the
// raster again. A read never allocates more than the size the caller expects.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "platform/render/renderer.h"

namespace ws {

class RasterCache {
public:
    static constexpr size_t kHeaderBytes = 24;
    static constexpr const char* kExtension = ".rgba";

    explicit RasterCache(std::filesystem::path dir) : dir_(std::move(dir)) {}
    const std::filesystem::path& dir() const { return dir_; }
    bool enabled() const { return !dir_.empty(); }

    // The entry of a source (by its content hash) at a raster size, or of the part `crop` of it.
    std::filesystem::path EntryPath(uint64_t sourceHash, PixelSize size, PixelRect crop = {}) const;

    enum class Read { Hit, Missing, Bad };
    // Reads the entry at `size` into `out`; Bad when the file is there but is not a whole entry
    // of exactly that size (the caller drops it).
    Read Load(const std::filesystem::path& entry, PixelSize size, Image& out) const;
    // Writes the entry atomically; false (and `error`) when it could not be written.
    bool Store(const std::filesystem::path& entry, const Image& image, std::string* error) const;
    // Removes an entry (a bad one, or one pruned); a missing file is fine.
    static void Drop(const std::filesystem::path& entry);

    // Keeps the folder under `budgetBytes`: removes files of other formats, stale temporary
    // files, and then the oldest entries. Safe while other processes read and write.
    void Prune(uint64_t budgetBytes) const;

    // The header of an entry of `size` with pixels `rgba`, for writers and tests.
    static void WriteHeader(uint8_t (&header)[kHeaderBytes], PixelSize size, std::span<const uint8_t> rgba);
    // A quick 64-bit checksum of the pixels (four lanes, so it keeps up with the read).
    static uint64_t Checksum(std::span<const uint8_t> bytes);

private:
    std::filesystem::path dir_;
};

}  // namespace ws
