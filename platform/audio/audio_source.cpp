#include "platform/audio/audio_source.h"

#include <algorithm>

#include "platform/audio/audio_service.h"
#include "platform/engine/game_object.h"
#include "platform/engine/type_registry.h"
#include "platform/engine/world.h"

namespace ws {

void AudioSource::Describe(TypeInfo<AudioSource>& t) {
    t.Field("clip", &AudioSource::clip);
    t.Field("volume", &AudioSource::volume);
    t.Field("loop", &AudioSource::loop);
    t.Field("playOnAwake", &AudioSource::playOnAwake);
    t.Field("music", &AudioSource::music);
    t.Method("Play", &AudioSource::Play);
    t.Method("Stop", &AudioSource::Stop);
}

PlayOptions AudioSource::Options(float volumeScale) const {
    PlayOptions o;
    o.volume = std::clamp(volume * volumeScale, 0.0f, 1.0f);
    o.group = music ? AudioGroup::Music : AudioGroup::Effects;
    return o;
}

void AudioSource::Play() {
    AudioService& audio = AudioService::Of(world());
    audio.device().Stop(voice_);
    voice_ = {};
    const AudioClip c = audio.Clip(clip);
    if (!c) return;
    PlayOptions o = Options(1);
    o.loop = loop;
    voice_ = audio.Play(c, o);
    if (!voice_) world().log().Warning("no free channel for \"" + clip + "\"", &gameObject());
}

void AudioSource::Stop() {
    if (!voice_) return;
    AudioService::Of(world()).device().Stop(voice_);
    voice_ = {};
}

bool AudioSource::isPlaying() const {
    return voice_ && AudioService::Of(world()).device().IsPlaying(voice_);
}

void AudioSource::SetClip(std::string_view path) {
    if (path == clip) return;
    const bool wasPlaying = isPlaying();
    clip = std::string(path);
    if (!wasPlaying) return;
    if (clip.empty()) Stop();
    else Play();
}

void AudioSource::PlayOneShot(std::string_view path, float volumeScale) {
    AudioService& audio = AudioService::Of(world());
    const AudioClip c = audio.Clip(path);
    if (!c) return;
    if (!audio.Play(c, Options(volumeScale)))
        world().log().Warning("no free channel for \"" + std::string(path) + "\"", &gameObject());
}

void AudioSource::SetVolume(float v) {
    volume = std::clamp(v, 0.0f, 1.0f);
    if (voice_) AudioService::Of(world()).device().SetVolume(voice_, volume);
}

void AudioSource::OnCreate() {
    // Load now, so a bad path shows up when the scene loads and the first play does not wait on
    // the disk.
    if (!clip.empty()) AudioService::Of(world()).Clip(clip);
}

void AudioSource::OnEnable() {
    // A copy that is already being destroyed (a second music object in a later scene) stays
    // silent instead of starting a second track for a frame.
    if (playOnAwake && !gameObject().destroyRequested()) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnAppPause(bool paused) { AudioService::Of(world()).OnAppPause(paused); }

}  // namespace ws
