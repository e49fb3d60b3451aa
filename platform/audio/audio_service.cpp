/*
 * Ties a world's stored sound switches, pause state and clip files to one sound device. Of() hands
 * out the installed service, or installs a silent one when there is none. Clips are loaded through
 * the device and cached by path, and Play brings the device's pause state up to date before it
 * starts a voice. Each switch lives in a member, the device and the settings, and its setter
 * updates all three.
 */
#include "platform/audio/audio_service.h"

#include "platform/audio/headless_audio.h"
#include "platform/engine/world.h"

namespace ws {

AudioService& AudioService::Install(World& world, std::unique_ptr<Audio> device, std::filesystem::path clipFolder) {
    auto service = std::make_shared<AudioService>(world, std::move(device), std::move(clipFolder));
    // Taken before the move below, which leaves service null.
    AudioService& ref = *service;
    world.Provide<AudioService>(std::move(service));
    return ref;
}

AudioService& AudioService::Of(World& world) {
    if (AudioService* s = world.Service<AudioService>()) return *s;
    // The lambda holds the world by reference, so the device must not use this clock after the
    // world is gone.
    auto device = std::make_unique<HeadlessAudio>([&world] { return world.time().unscaledTime; });
    return Install(world, std::move(device), DefaultClipFolder());
}

std::filesystem::path AudioService::DefaultClipFolder() {
    std::error_code ec;
    // With an error_code, a folder that cannot be examined counts as absent instead of throwing.
    if (std::filesystem::is_directory("assets/audio", ec)) return std::filesystem::absolute("assets/audio", ec);
    return WS_SOURCE_AUDIO_DIR;
}

AudioService::AudioService(World& world, std::unique_ptr<Audio> device, std::filesystem::path clipFolder)
    : world_(world), device_(std::move(device)), clipFolder_(std::move(clipFolder)) {
    // A key with no entry counts as on, and so does any value but 0.
    soundOn_ = world_.settings().GetInt(kSoundKey, 1) != 0;
    musicOn_ = world_.settings().GetInt(kMusicKey, 1) != 0;
    device_->SetGroupOn(AudioGroup::Effects, soundOn_);
    device_->SetGroupOn(AudioGroup::Music, musicOn_);
    device_->SetPaused(world_.appPaused());
}

AudioClip AudioService::Clip(std::string_view path) {
    // No clip was asked for, so nothing is logged or cached.
    if (path.empty()) return {};
    if (auto it = clips_.find(path); it != clips_.end()) return it->second;
    std::string error;
    AudioClip clip;
    const std::filesystem::path relative(path);
    bool escapes = relative.is_absolute();
    // Compares whole path parts: "a/../b.wav" is refused even though it would stay inside, while
    // "a..b.wav" passes.
    for (const auto& part : relative) escapes = escapes || part == "..";
    if (escapes) {
        error = "a clip path is relative to the audio folder and stays inside it";
    } else {
        clip = device_->LoadClip((clipFolder_ / relative).string(), std::string(path), &error);
    }
    if (!clip) world_.log().Error("audio clip \"" + std::string(path) + "\": " + error);
    // Failures are stored too, so a file that appears later is not picked up by this service.
    clips_.emplace(std::string(path), clip);
    return clip;
}

Voice AudioService::Play(const AudioClip& clip, const PlayOptions& options) {
    // A source woken during the pause never got the pause notice; the device must still wait.
    if (world_.appPaused()) device_->SetPaused(true);
    return device_->Play(clip, options);
}

void AudioService::OnAppPause(bool paused) { device_->SetPaused(paused); }

void AudioService::SetSoundOn(bool on) {
    soundOn_ = on;
    device_->SetGroupOn(AudioGroup::Effects, on);
    world_.settings().SetInt(kSoundKey, on ? 1 : 0);
}

void AudioService::SetMusicOn(bool on) {
    musicOn_ = on;
    device_->SetGroupOn(AudioGroup::Music, on);
    world_.settings().SetInt(kMusicKey, on ? 1 : 0);
}

}  // namespace ws
