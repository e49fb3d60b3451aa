#pragma once
// The SDL2_mixer device: 44.1 kHz stereo, one mixer channel per voice, laid out as MixerLayout
// says (the loop channels reserved from the mixer's own channel picking).

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/channel_pool.h"

namespace ws {

class AudioService;
class World;

class SdlAudio : public Audio {
public:
    // Opens the output. Null, with the reason, when there is no device to play on; SDL's dummy
    // and disk drivers count as none unless asked for (tests of this device use the dummy one).
    static std::unique_ptr<SdlAudio> Open(const MixerLayout& layout, std::string* error,
                                          bool allowNullDriver = false);
    ~SdlAudio() override;

    AudioClip LoadClip(const std::string& file, const std::string& name, std::string* error) override;
    Voice Play(const AudioClip& clip, const PlayOptions& options) override;
    void Stop(Voice voice) override;
    bool IsPlaying(Voice voice) override;
    void SetVolume(Voice voice, float volume) override;
    void SetPaused(bool paused) override;
    void SetGroupOn(AudioGroup group, bool on) override;
    const MixerLayout& layout() const override { return pool_.layout(); }

private:
    explicit SdlAudio(const MixerLayout& layout);
    void ApplyVolume(int channel);

    struct Channel {
        AudioClip clip;  // keeps the chunk alive while the mixer reads it
        float volume = 1;
        AudioGroup group = AudioGroup::Effects;
    };
    ChannelPool pool_;
    std::vector<Channel> channels_;
    bool paused_ = false;
    bool effectsOn_ = true;
    bool musicOn_ = true;
};

// The backend's audio: the mixer when there is a device, else the silent device and one line in
// the log saying why.
AudioService& InstallSdlAudio(World& world, std::filesystem::path clipFolder);

}  // namespace ws
