#pragma once
// The silent device: nothing is heard, but every voice lasts as long as its clip would on the
// mixer, channels are handed out as the mixer would, and the latest starts are recorded for tests.
// It is also the device of a windowed run without a sound card, which may last for hours, so the
// record keeps only the last kHistory starts.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/channel_pool.h"

namespace ws {

class HeadlessAudio : public Audio {
public:
    // `now` is the clock voices run on, in real seconds (the world's unscaled time).
    explicit HeadlessAudio(std::function<double()> now, const MixerLayout& layout = {});

    AudioClip LoadClip(const std::string& file, const std::string& name, std::string* error) override;
    Voice Play(const AudioClip& clip, const PlayOptions& options) override;
    void Stop(Voice voice) override;
    bool IsPlaying(Voice voice) override;
    void SetVolume(Voice voice, float volume) override;
    void SetPaused(bool paused) override;
    void SetGroupOn(AudioGroup group, bool on) override;
    const MixerLayout& layout() const override { return pool_.layout(); }

    // --- what tests look at ---
    static constexpr size_t kHistory = 1024;
    struct Played {
        std::string clip;   // the clip's name
        double time = 0;    // clock time of the start
        float volume = 0;   // as asked
        bool loop = false;
        AudioGroup group = AudioGroup::Effects;
        Voice voice;
    };
    // The latest starts, oldest first.
    const std::deque<Played>& played() const { return played_; }
    int PlayingCount();
    // What a listener would hear of the voice: its volume, or 0 while its group is off or the
    // device is paused; 0 for a voice that is not playing.
    float AudibleVolume(Voice voice);
    bool paused() const { return paused_; }
    int stolenCount() const { return stolen_; }
    int droppedCount() const { return dropped_; }

private:
    struct Channel {
        AudioClip clip;
        double startedAt = 0;  // on the play clock
        float volume = 1;
        bool loop = false;
        AudioGroup group = AudioGroup::Effects;
    };
    double PlayClock() const;  // the clock less the time spent paused
    bool Sounding(int channel) const;

    std::function<double()> now_;
    ChannelPool pool_;
    std::vector<Channel> channels_;
    std::deque<Played> played_;
    bool paused_ = false;
    double pausedAt_ = 0;
    double pausedTotal_ = 0;
    bool effectsOn_ = true;
    bool musicOn_ = true;
    int stolen_ = 0;
    int dropped_ = 0;
};

}  // namespace ws
