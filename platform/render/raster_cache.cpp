/*
 * Keeps rasterised pictures on disk, one file for each combination of source hash, size and kept
 * part. A file is a header (magic, width, height, checksum) followed by the raw RGBA bytes.
 * EntryPath gives the name that Load and Store are meant to be called with; Store completes a
 * temporary file before renaming it into place, and Load accepts a file only when its length,
 * header and checksum all agree. Prune deletes leftovers and then the oldest entries until the
 * directory fits a budget.
 */
#include "platform/render/raster_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <vector>

namespace ws {

namespace {

// Exactly eight characters with no terminator, filling the header's first eight bytes.
constexpr char kMagic[8] = {'W', 'S', 'R', 'G', 'B', 'A', '1', '\n'};

// Lowest byte first whatever the machine's own order: 0x01020304 is stored as 04 03 02 01. Get32
// starts from the last byte to undo it.
void Put32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put64(uint8_t* at, uint64_t v) {
    for (int i = 0; i < 8; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t Get32(const uint8_t* at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | at[i];
    return v;
}
uint64_t Get64(const uint8_t* at) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | at[i];
    return v;
}

// Reads exactly `n` bytes; false on a short read or an error.
bool ReadAll(int fd, uint8_t* to, size_t n) {
    while (n > 0) {
        const ssize_t got = ::read(fd, to, n);
        // A signal can interrupt a read before any byte arrives; that is retried, not treated as
        // an error.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        to += got;
        n -= static_cast<size_t>(got);
    }
    return true;
}

// A single write may take only part of the bytes, so this goes on from where the last one stopped.
bool WriteAll(int fd, const uint8_t* from, size_t n) {
    while (n > 0) {
        const ssize_t put = ::write(fd, from, n);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        from += put;
        n -= static_cast<size_t>(put);
    }
    return true;
}

// Store puts this in the names of unfinished files, and Prune tells them from entries by it.
constexpr const char* kTempMark = ".tmp-";

}  // namespace

// Mixes 32-byte blocks through four independent lanes, then the remaining bytes through the first:
// 70 bytes make two blocks and 6 single bytes. The result is stored in every entry, so changing
// any constant or step makes existing entries read as Bad.
uint64_t RasterCache::Checksum(std::span<const uint8_t> bytes) {
    constexpr uint64_t kMul = 0x9e3779b97f4a7c15ull;
    uint64_t lane[4] = {0x243f6a8885a308d3ull, 0x13198a2e03707344ull, 0xa4093822299f31d0ull, 0x082efa98ec4e6c89ull};
    size_t i = 0;
    for (; i + 32 <= bytes.size(); i += 32) {
        for (int k = 0; k < 4; ++k) {
            uint64_t w;
            // Copying avoids reading a 64-bit word from an address that may not be aligned for it.
            std::memcpy(&w, bytes.data() + i + 8 * k, 8);
            lane[k] = (lane[k] ^ w) * kMul;
            lane[k] ^= lane[k] >> 29;
        }
    }
    for (; i < bytes.size(); ++i) lane[0] = (lane[0] ^ bytes[i]) * kMul;
    // Starting from the length makes it count in the result as well as the contents.
    uint64_t h = bytes.size();
    for (uint64_t l : lane) {
        h = (h ^ l) * kMul;
        h ^= h >> 32;
    }
    return h;
}

std::filesystem::path RasterCache::EntryPath(uint64_t sourceHash, PixelSize size, PixelRect crop) const {
    char name[96];
    // An empty crop means the whole picture. With a crop the name holds both the full size and the
    // part, as in 1024x576-at-64,0-512x576, so different parts of one raster do not collide.
    if (crop.width > 0 && crop.height > 0)
        std::snprintf(name, sizeof name, "%016llx-%dx%d-at-%d,%d-%dx%d%s", static_cast<unsigned long long>(sourceHash),
                      size.width, size.height, crop.x, crop.y, crop.width, crop.height, kExtension);
    else
        std::snprintf(name, sizeof name, "%016llx-%dx%d%s", static_cast<unsigned long long>(sourceHash), size.width,
                      size.height, kExtension);
    return dir_ / name;
}

void RasterCache::WriteHeader(uint8_t (&header)[kHeaderBytes], PixelSize size, std::span<const uint8_t> rgba) {
    std::memcpy(header, kMagic, 8);
    Put32(header + 8, static_cast<uint32_t>(size.width));
    Put32(header + 12, static_cast<uint32_t>(size.height));
    Put64(header + 16, Checksum(rgba));
}

// Missing means there was nothing to open or the size was not positive; Bad means a file was there
// but failed a check. The size is that of the pixels stored, so for a cropped entry it is the
// crop's size, not the full one in the name. The file is left in place either way.
RasterCache::Read RasterCache::Load(const std::filesystem::path& entry, PixelSize size, Image& out) const {
    if (size.width <= 0 || size.height <= 0) return Read::Missing;
    const int fd = ::open(entry.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Read::Missing;
    // Widened before multiplying: 40000 by 40000 pixels need 6.4 billion bytes, more than 32 bits
    // hold.
    const uint64_t pixelBytes = uint64_t(size.width) * uint64_t(size.height) * 4;
    struct stat st {};
    uint8_t header[kHeaderBytes];
    Read result = Read::Bad;
    // The length is checked before anything is allocated, so an entry can never make us hold
    // more than the size we asked for.
    if (::fstat(fd, &st) == 0 && uint64_t(st.st_size) == kHeaderBytes + pixelBytes && ReadAll(fd, header, kHeaderBytes) &&
        std::memcmp(header, kMagic, 8) == 0 && Get32(header + 8) == uint32_t(size.width) &&
        Get32(header + 12) == uint32_t(size.height)) {
        out = Image(size.width, size.height);
        if (ReadAll(fd, out.rgba.data(), out.rgba.size()) && Checksum(out.rgba) == Get64(header + 16)) {
            result = Read::Hit;
        } else {
            // Pixels that were cut short or fail the checksum are not left with the caller.
            out = Image();
        }
    }
    ::close(fd);
    return result;
}

// Returns false on failure, with the reason in error where one is recorded; error may be null.
bool RasterCache::Store(const std::filesystem::path& entry, const Image& image, std::string* error) const {
    static std::atomic<uint64_t> serial{0};
    std::error_code ec;
    // The result is not checked here because a missing directory makes the open below fail, and
    // that is reported.
    std::filesystem::create_directories(entry.parent_path(), ec);
    // A name no other writer (thread or process) uses, renamed over the entry once complete.
    const std::filesystem::path temp = entry.string() + kTempMark + std::to_string(::getpid()) + "-" +
                                       std::to_string(serial.fetch_add(1, std::memory_order_relaxed));
    // O_EXCL refuses a name that already exists, so a leftover file is never written into.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error) *error = "cannot create " + temp.string() + ": " + std::strerror(errno);
        return false;
    }
    uint8_t header[kHeaderBytes];
    WriteHeader(header, image.size(), image.rgba);
    bool ok = WriteAll(fd, header, kHeaderBytes) && WriteAll(fd, image.rgba.data(), image.rgba.size());
    if (!ok && error) *error = "cannot write " + temp.string() + ": " + std::strerror(errno);
    // close comes first in the expression so that it runs even after a failed write. Its own
    // failure counts too, since some file systems report a write error only then.
    ok = ::close(fd) == 0 && ok;
    // Both names are in the same directory, so the rename replaces the entry in one step: a reader
    // opens either the old file or the complete new one.
    if (ok && ::rename(temp.c_str(), entry.c_str()) != 0) {
        if (error) *error = "cannot rename " + temp.string() + ": " + std::strerror(errno);
        ok = false;
    }
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

void RasterCache::Drop(const std::filesystem::path& entry) { ::unlink(entry.c_str()); }

// Entries go oldest first until the total fits. With a budget of 100 and entries of 60, 30 and 40
// from oldest to newest, dropping the 60 leaves 70 and the rest stay.
void RasterCache::Prune(uint64_t budgetBytes) const {
    if (!enabled()) return;
    struct File {
        std::filesystem::path path;
        uint64_t bytes;
        std::filesystem::file_time_type written;
    };
    std::vector<File> entries;
    uint64_t total = 0;
    std::error_code ec;
    const auto now = std::filesystem::file_time_type::clock::now();
    for (auto it = std::filesystem::directory_iterator(dir_, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        // Separate from ec, so trouble with one file skips that file or check without ending the
        // scan.
        std::error_code e;
        if (!it->is_regular_file(e)) continue;
        const std::string name = it->path().filename().string();
        const auto written = it->last_write_time(e);
        if (name.find(kTempMark) != std::string::npos) {
            // A writer that died mid-entry; a live one finishes within seconds.
            if (!e && now - written > std::chrono::hours(1)) Drop(it->path());
            continue;
        }
        if (it->path().extension() != kExtension) {
            Drop(it->path());  // an entry of an older format: never read again
            continue;
        }
        const uint64_t bytes = it->file_size(e);
        // A file whose size cannot be read, perhaps because another process just removed it, is
        // left out of the total.
        if (e) continue;
        entries.push_back({it->path(), bytes, written});
        total += bytes;
    }
    if (total <= budgetBytes) return;
    // Age is the time of writing. Load does not update it, so an entry read often is dropped as
    // early as one never read.
    std::sort(entries.begin(), entries.end(), [](const File& a, const File& b) { return a.written < b.written; });
    for (const File& f : entries) {
        if (total <= budgetBytes) break;
        Drop(f.path);
        total -= f.bytes;
    }
}

}  // namespace ws
