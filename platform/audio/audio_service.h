#pragma once
// The world's audio: the device it plays through, clips by their path under the audio folder
// (each loaded once), and the sound and music switches kept in the stored settings.
//
//   AudioService::Install(world, OpenSdlAudio(...), "assets/audio");   // the backend, at start-up
//   AudioService::Of(world).SetMusicOn(false);                          // a settings toggle
//
// A world nobody installed a device in gets the silent one on first use, so every scene and
// test keeps the same is-playing behaviour.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/audio/audio.h"

namespace ws {

class World;

class AudioService {
public:
    static constexpr std::string_view kSoundKey = "SoundOn";  // stored settings, 1 on / 0 off
    static constexpr std::string_view kMusicKey = "MusicOn";

    // Replaces the world's device; the switches are read from the world's stored settings.
    static AudioService& Install(World& world, std::unique_ptr<Audio> device, std::filesystem::path clipFolder);
    static AudioService& Of(World& world);
    // Where the game's clips live: ./assets/audio when it exists, else the source tree's.
    static std::filesystem::path DefaultClipFolder();

    AudioService(World& world, std::unique_ptr<Audio> device, std::filesystem::path clipFolder);

    Audio& device() { return *device_; }
    const std::filesystem::path& clipFolder() const { return clipFolder_; }

    // A clip by its path under the clip folder ("sizzle_loop.wav"). An empty clip, with one error
    // in the log per path, when the path leaves the folder or the file cannot be read.
    AudioClip Clip(std::string_view path);
    // Starts a voice; one started while the app is paused waits for the resume.
    Voice Play(const AudioClip& clip, const PlayOptions& options);
    void OnAppPause(bool paused);

    bool soundOn() const { return soundOn_; }
    bool musicOn() const { return musicOn_; }
    // Take effect at once, playing voices included, and are stored.
    void SetSoundOn(bool on);
    void SetMusicOn(bool on);

private:
    World& world_;
    std::unique_ptr<Audio> device_;
    std::filesystem::path clipFolder_;
    std::map<std::string, AudioClip, std::less<>> clips_;  // failed paths keep an empty clip
    bool soundOn_ = true;
    bool musicOn_ = true;
};

}  // namespace ws
