/*
 * Works out the channels, sample rate and length of a sound file from its headers, without
 * decoding audio. ReadClipFileInfo looks at the first 12 bytes and hands the open stream to
 * ReadWav or ReadOgg, which each seek to their own starting point. Numbers are put together byte
 * by byte in little-endian order, so the host's byte order does not matter. After a failure *info
 * may be partly filled.
 */
#include "platform/audio/audio_clip.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

namespace ws {

const std::string& AudioClip::name() const {
    // Static, so that an empty clip can also return a reference that stays valid.
    static const std::string kEmpty;
    return data_ ? data_->name : kEmpty;
}

namespace {

uint32_t U32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t U16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }
int64_t I64(const unsigned char* p) {
    uint64_t v = 0;
    // Goes from the highest byte down, so p[0] ends up lowest: 44 AC followed by six zero bytes
    // gives 0xAC44, or 44100.
    for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
    return static_cast<int64_t>(v);
}

// Returns false so that a reader can report and leave in one statement; a null error just drops
// the text.
bool Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

bool ReadWav(std::ifstream& in, ClipFileInfo* info, std::string* error) {
    // RIFF chunks after the 12-byte file header; only "fmt " and "data" matter here.
    in.seekg(12);
    bool haveFormat = false;
    int blockAlign = 0;
    unsigned char head[8];
    // Ends when fewer than 8 bytes are left for a chunk header; haveFormat then selects which
    // chunk is reported as absent.
    while (in.read(reinterpret_cast<char*>(head), 8)) {
        const uint32_t size = U32(head + 4);
        if (std::memcmp(head, "fmt ", 4) == 0) {
            if (size < 16) return Fail(error, "WAV format chunk is too short");
            unsigned char fmt[16];
            if (!in.read(reinterpret_cast<char*>(fmt), 16)) return Fail(error, "WAV file is cut short");
            const uint16_t encoding = U16(fmt);
            // 1 PCM, 3 float, 0xFFFE extensible (its sub-format is PCM or float for every file we make)
            if (encoding != 1 && encoding != 3 && encoding != 0xFFFE)
                return Fail(error, "unsupported WAV encoding " + std::to_string(encoding));
            info->channels = U16(fmt + 2);
            info->sampleRate = static_cast<int>(U32(fmt + 4));
            blockAlign = U16(fmt + 12);
            if (info->channels <= 0 || info->sampleRate <= 0 || blockAlign <= 0)
                return Fail(error, "WAV format chunk has no channels, rate or block size");
            haveFormat = true;
            // 16 bytes of the chunk are already read. RIFF pads odd-sized chunks with one byte
            // that the size does not count, so size 18 skips 2 more bytes and size 17 skips 1 + 1.
            in.seekg(static_cast<std::streamoff>(size - 16 + (size & 1)), std::ios::cur);
        } else if (std::memcmp(head, "data", 4) == 0) {
            if (!haveFormat) return Fail(error, "WAV data chunk comes before its format chunk");
            // blockAlign is the bytes of one sample across all channels, and the format check has
            // ruled out zero. A 176400-byte chunk with blocks of 4 gives 44100 frames; a partial
            // block at the end is dropped.
            info->frames = size / static_cast<uint32_t>(blockAlign);
            return true;
        } else {
            in.seekg(static_cast<std::streamoff>(size + (size & 1)), std::ios::cur);
        }
    }
    return Fail(error, haveFormat ? "WAV file has no data chunk" : "WAV file has no format chunk");
}

bool ReadOgg(std::ifstream& in, ClipFileInfo* info, std::string* error) {
    // The first page carries the Vorbis identification header; the last page's granule position
    // is the stream's length in samples.
    unsigned char page[27 + 255];
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(page), 27)) return Fail(error, "Ogg file is cut short");
    // Byte 26 counts the segment table entries after the fixed 27-byte header. One byte cannot
    // exceed 255, so the table fits in page, and reading it leaves the stream at the first packet.
    const int segments = page[26];
    if (!in.read(reinterpret_cast<char*>(page + 27), segments)) return Fail(error, "Ogg file is cut short");
    unsigned char id[16];
    if (!in.read(reinterpret_cast<char*>(id), 16) || id[0] != 1 || std::memcmp(id + 1, "vorbis", 6) != 0)
        return Fail(error, "Ogg file does not hold a Vorbis stream");
    info->channels = id[11];
    info->sampleRate = static_cast<int>(U32(id + 12));
    if (info->channels <= 0 || info->sampleRate <= 0) return Fail(error, "Vorbis header has no channels or rate");

    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // An Ogg page is at most 27 + 255 + 255 * 255 = 65307 bytes, so the last 64 KiB are enough to
    // hold the whole final page.
    const std::streamoff tail = std::min<std::streamoff>(size, 65536);
    std::vector<unsigned char> buf(static_cast<size_t>(tail));
    in.seekg(size - tail);
    if (!in.read(reinterpret_cast<char*>(buf.data()), tail)) return Fail(error, "Ogg file cannot be read");
    // Searches backwards so that the last page is met first. Starting 27 bytes before the end
    // keeps the granule read at i + 6 inside the buffer. The loop has no condition of its own: the
    // break at 0 stops the unsigned index from wrapping.
    for (size_t i = buf.size() >= 27 ? buf.size() - 27 : 0;; --i) {
        if (std::memcmp(&buf[i], "OggS", 4) == 0) {
            info->frames = I64(&buf[i + 6]);
            // A granule position of -1 marks a page on which no packet ends, so it gives no
            // length.
            if (info->frames < 0) return Fail(error, "Ogg file's last page has no position");
            return true;
        }
        if (i == 0) break;
    }
    return Fail(error, "Ogg file has no last page");
}

}  // namespace

bool ReadClipFileInfo(const std::string& file, ClipFileInfo* info, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return Fail(error, "cannot open the file");
    unsigned char magic[12] = {};
    if (!in.read(reinterpret_cast<char*>(magic), 12)) return Fail(error, "too short for a sound file");
    *info = {};
    if (std::memcmp(magic, "RIFF", 4) == 0 && std::memcmp(magic + 8, "WAVE", 4) == 0)
        return ReadWav(in, info, error);
    if (std::memcmp(magic, "OggS", 4) == 0) return ReadOgg(in, info, error);
    return Fail(error, "neither a WAV nor an Ogg Vorbis file");
}

}  // namespace ws
