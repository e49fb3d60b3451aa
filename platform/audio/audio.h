#pragma once
// The sound device the game plays through: the SDL2_mixer one in a window, a silent one headless.
// A device plays clips on a fixed set of channels, like a hardware mixer: looped voices on
// channels reserved for them, one-shots on the rest.

#include <cstdint>
#include <string>

#include "platform/audio/audio_clip.h"

namespace ws {

// Which global switch mutes a voice.
enum class AudioGroup { Effects, Music };

struct PlayOptions {
    float volume = 1;  // 0..1
    bool loop = false;
    AudioGroup group = AudioGroup::Effects;
};

// One playing clip on one channel. Once the channel is reused the old voice no longer answers,
// so a stale voice can never stop somebody else's sound.
struct Voice {
    int channel = -1;
    uint32_t serial = 0;
    explicit operator bool() const { return channel >= 0; }
    bool operator==(const Voice&) const = default;
};

// How the channels are split. A busy cooking step stacks a task chime, a greeting, a click and a
// few placement sounds on top of two or three loops; this leaves plenty of room.
struct MixerLayout {
    int loopChannels = 16;
    int effectChannels = 48;
    int total() const { return loopChannels + effectChannels; }
};

class Audio {
public:
    virtual ~Audio() = default;

    // Reads a WAV or Ogg Vorbis file; `name` is what logs and records call the clip. On failure:
    // an empty clip and the reason in *error.
    virtual AudioClip LoadClip(const std::string& file, const std::string& name, std::string* error) = 0;

    // Starts a voice. A looped voice takes a loop channel (an effect channel when they are all
    // taken); a one-shot takes a free effect channel, or the oldest one-shot's when none is free.
    // An empty voice when nothing could be had (the clip is empty, or every channel holds a loop).
    virtual Voice Play(const AudioClip& clip, const PlayOptions& options) = 0;
    virtual void Stop(Voice voice) = 0;
    // True until a one-shot reaches its end or the voice is stopped; paused voices are playing.
    virtual bool IsPlaying(Voice voice) = 0;
    virtual void SetVolume(Voice voice, float volume) = 0;

    // Pauses every voice, and voices started while paused wait too.
    virtual void SetPaused(bool paused) = 0;
    // The master switches: voices of a group that is off go on silently, so switching it back on
    // finds them where they would be.
    virtual void SetGroupOn(AudioGroup group, bool on) = 0;

    virtual const MixerLayout& layout() const = 0;
};

}  // namespace ws
