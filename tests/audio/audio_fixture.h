#pragma once
// A test world playing through the silent device, with clips of known length written on demand.

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "platform/audio/audio_service.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/headless_audio.h"
#include "tests/support/test_world.h"

namespace ws::test {

// A silent 16-bit PCM WAV of the given length.
inline void WriteWav(const std::filesystem::path& file, double seconds, int rate = 22050, int channels = 1) {
    const uint32_t frames = static_cast<uint32_t>(seconds * rate + 0.5);
    const uint32_t dataBytes = frames * static_cast<uint32_t>(channels) * 2;
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) out.put(static_cast<char>(v >> (8 * i))); };
    auto u16 = [&](uint32_t v) { for (int i = 0; i < 2; ++i) out.put(static_cast<char>(v >> (8 * i))); };
    out.write("RIFF", 4);
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(static_cast<uint32_t>(channels));
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate * channels * 2));
    u16(static_cast<uint32_t>(channels * 2));
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    for (uint32_t i = 0; i < dataBytes; ++i) out.put(0);
}

class AudioWorld {
public:
    AudioWorld() { Install(); }

    // Swaps the stored settings, and installs a fresh device that reads its switches from them.
    void UseSettings(std::unique_ptr<Settings> settings) {
        tw->SetSettings(std::move(settings));
        Install();
    }

    // Writes a clip into the clip folder and returns its path there.
    std::string Clip(const std::string& name, double seconds) {
        WriteWav(clips.path() / name, seconds);
        return name;
    }
    AudioSource& Source(const std::string& object, const std::string& clip = {}, bool loop = false) {
        auto& s = tw.Create(object).AddComponent<AudioSource>();
        s.clip = clip;
        s.loop = loop;
        return s;
    }
    HeadlessAudio& device() { return *device_; }
    AudioService& audio() { return AudioService::Of(tw.world()); }
    int PlayedCount(const std::string& clip) const {
        int n = 0;
        for (auto& p : device_->played()) n += p.clip == clip;
        return n;
    }

    TempDir clips;  // before the world: the world's clips are read from here
    TestWorld tw;

private:
    void Install() {
        auto device = std::make_unique<HeadlessAudio>([this] { return tw->time().unscaledTime; });
        device_ = device.get();
        AudioService::Install(tw.world(), std::move(device), clips.path());
    }
    HeadlessAudio* device_ = nullptr;
};

}  // namespace ws::test
