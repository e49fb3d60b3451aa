// Reading sound files: the WAV and Ogg headers the silent device takes clip lengths from, the
// errors for files that are not sounds, and the game's own committed clips.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_service.h"
#include "tests/audio/audio_fixture.h"

namespace ws {
namespace {

// Assembles sound files byte by byte: little-endian integers go into chunks, and chunks into a
// RIFF body whose size fields are computed from the contents. The first two tests write such
// strings to a temporary file, each case overwriting the last, and check either the figures
// ReadClipFileInfo returns or the error text it gives. The last test uses no made-up bytes: it
// loads the .wav and .ogg files in the audio service's clip folder through a TestWorld and checks
// their lengths.
std::string Le(uint32_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i) s += static_cast<char>(v >> (8 * i));
    return s;
}
// The size field holds the length without the pad byte: Chunk("LIST", "abc") stores 3 but takes 12
// bytes, so a reader that skips just 3 lands one byte early. The id must be four characters long.
std::string Chunk(const std::string& id, const std::string& body) {
    std::string s = id + Le(static_cast<uint32_t>(body.size()), 4) + body;
    if (body.size() & 1) s += '\0';  // RIFF pads odd chunks
    return s;
}
std::string Fmt(int encoding, int channels, int rate, int bits, int extra = 0) {
    // Bytes per frame: 24-bit stereo gives 2 * 24 / 8 = 6, which is why 600 frames need 600 * 6
    // data bytes below.
    const int align = channels * bits / 8;
    std::string f = Le(encoding, 2) + Le(channels, 2) + Le(rate, 4) + Le(rate * align, 4) + Le(align, 2) + Le(bits, 2);
    if (extra) f += Le(extra, 2) + std::string(extra, '\0');
    return Chunk("fmt ", f);
}
// A RIFF size leaves out the first 8 bytes of the file, so it is the chunks plus 4 for the "WAVE"
// tag.
std::string Riff(const std::string& chunks) { return "RIFF" + Le(4 + chunks.size(), 4) + "WAVE" + chunks; }

void Write(const std::filesystem::path& file, const std::string& bytes) {
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the caller reads them. Binary mode keeps newline bytes from being translated.
    std::ofstream(file, std::ios::binary) << bytes;
}

TEST(ClipFile, ReadsWavLayouts) {
    test::TempDir dir;
    struct Case {
        const char* what;
        std::string bytes;
        int rate, channels;
        int64_t frames;
    } cases[] = {
        {"pcm16 mono", Riff(Fmt(1, 1, 22050, 16) + Chunk("data", std::string(22050 * 2, '\0'))), 22050, 1, 22050},
        {"float stereo", Riff(Fmt(3, 2, 44100, 32) + Chunk("data", std::string(4410 * 8, '\0'))), 44100, 2, 4410},
        {"extensible pcm24", Riff(Fmt(0xFFFE, 2, 48000, 24, 22) + Chunk("data", std::string(600 * 6, '\0'))), 48000, 2,
         600},
        {"odd chunk before the data",
         Riff(Chunk("LIST", "abc") + Fmt(1, 1, 8000, 16) + Chunk("data", std::string(80, '\0'))), 8000, 1, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write(dir.path() / "a.wav", c.bytes);
        ClipFileInfo info;
        std::string error;
        ASSERT_TRUE(ReadClipFileInfo((dir.path() / "a.wav").string(), &info, &error)) << error;
        EXPECT_EQ(info.sampleRate, c.rate);
        EXPECT_EQ(info.channels, c.channels);
        EXPECT_EQ(info.frames, c.frames);
    }
}

TEST(ClipFile, RefusesWhatIsNotASound) {
    test::TempDir dir;
    struct Case {
        const char* what;
        std::string bytes;
        const char* why;
    } cases[] = {
        {"text", "hello, this is not audio", "neither a WAV nor an Ogg"},
        {"tiny", "RIFF", "too short"},
        {"compressed WAV", Riff(Fmt(2, 1, 22050, 4) + Chunk("data", "xxxx")), "unsupported WAV encoding 2"},
        {"no data", Riff(Fmt(1, 1, 22050, 16)), "no data chunk"},
        {"no format", Riff(Chunk("data", "xxxx")), "before its format chunk"},
        {"Ogg without Vorbis", "OggS" + std::string(23, '\0') + std::string(40, 'x'), "does not hold a Vorbis"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Even the Ogg case is saved under a .wav name, so its expected Vorbis error depends on
        // the reader going by content.
        Write(dir.path() / "a.wav", c.bytes);
        ClipFileInfo info;
        std::string error;
        EXPECT_FALSE(ReadClipFileInfo((dir.path() / "a.wav").string(), &info, &error));
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
    std::string error;
    ClipFileInfo info;
    EXPECT_FALSE(ReadClipFileInfo((dir.path() / "none.wav").string(), &info, &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
}

// Every committed clip loads, is short where it should be, and the music is a long loop.
TEST(GameClips, EveryFileInTheAudioFolderLoadsWithASensibleLength) {
    test::TestWorld tw;
    AudioService& audio = AudioService::Of(tw.world());
    ASSERT_TRUE(std::filesystem::is_directory(audio.clipFolder())) << audio.clipFolder();
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(audio.clipFolder())) {
        const std::string name = entry.path().filename().string();
        const std::string ext = entry.path().extension().string();
        if (ext != ".wav" && ext != ".ogg") continue;
        SCOPED_TRACE(name);
        names.insert(name);
        const AudioClip clip = audio.Clip(name);
        ASSERT_TRUE(clip);
        if (name.starts_with("music")) {
            EXPECT_GT(clip.seconds(), 20);
            EXPECT_LT(clip.seconds(), 40);
        } else {
            EXPECT_GE(clip.seconds(), 0.05);
            EXPECT_LE(clip.seconds(), 3.0);
        }
    }
    // The loop above would pass on an empty folder; this list makes a missing clip fail by name.
    for (const char* needed : {"click.wav", "sizzle_loop.wav", "boil_loop.wav", "pour_loop.wav", "stove_click.wav",
                               "voice_great.wav", "voice_well_done.wav", "music_loop.ogg"})
        EXPECT_TRUE(names.count(needed)) << needed;
}

}  // namespace
}  // namespace ws
