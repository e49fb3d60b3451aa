#pragma once
// A sound emitter on a scene object. It has a clip of its own, played with Play() (looped when
// `loop` is set, on a channel reserved for loops), and plays any number of one-shots on top;
// one-shots overlap one another and ring out even when the source stops or goes away.
//
//   { "type": "AudioSource", "clip": "boil_loop.wav", "loop": true, "volume": 0.8 }
//
// Background music is a looped source with "music": true and "playOnAwake": true on an object
// that survives scene loads: it plays on, never restarted, for as long as the object lives.

#include <string>
#include <string_view>

#include "platform/audio/audio.h"
#include "platform/engine/component.h"

namespace ws {

template <class T>
struct TypeInfo;

class AudioSource : public Component {
public:
    // --- scene data ---
    std::string clip;          // path under assets/audio; empty for a source of one-shots only
    float volume = 1;          // 0..1; use SetVolume to change a playing source
    bool loop = false;
    bool playOnAwake = false;  // start the clip whenever the source wakes up
    bool music = false;        // muted by the music switch rather than the sound switch

    static void Describe(TypeInfo<AudioSource>& t);

    // Starts the clip from its beginning, restarting it when it plays already.
    void Play();
    void Stop();
    // Whether the source's own clip is playing (one-shots do not count).
    bool isPlaying() const;
    // Swaps the clip. A playing source goes straight on with the new clip, still one voice; the
    // same clip again changes nothing, so calling this every frame does not restart a loop.
    void SetClip(std::string_view path);
    // Plays a clip once at volume x volumeScale, overlapping whatever the source plays.
    void PlayOneShot(std::string_view path, float volumeScale = 1);
    void SetVolume(float volume);

    // The voice of the source's own clip, for tests and tools.
    Voice voice() const { return voice_; }

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnAppPause(bool paused) override;

private:
    PlayOptions Options(float volumeScale) const;
    Voice voice_;
};

}  // namespace ws
