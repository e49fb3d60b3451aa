/*
 * Simulates playback by time alone: a voice sounds while the play clock, which stands still during
 * a pause, is before its start plus its clip's length. Play asks the pool for a channel and fills
 * the record of the same index. No timer ends a voice; IsPlaying notices the end when asked and
 * releases the channel, and SetVolume and AudibleVolume go through it.
 */
#include "platform/audio/headless_audio.h"

#include <algorithm>

namespace ws {

HeadlessAudio::HeadlessAudio(std::function<double()> now, const MixerLayout& layout)
    : now_(std::move(now)), pool_(layout), channels_(static_cast<size_t>(layout.total())) {}

AudioClip HeadlessAudio::LoadClip(const std::string& file, const std::string& name, std::string* error) {
    ClipFileInfo info;
    if (!ReadClipFileInfo(file, &info, error)) return {};
    auto data = std::make_shared<ClipData>();
    data->name = name;
    data->seconds = info.seconds();
    return AudioClip(std::move(data));
}

double HeadlessAudio::PlayClock() const {
    const double t = now_();
    // While paused the two t terms cancel: paused at 10 with 2 seconds lost earlier, the result
    // stays 8.
    return t - pausedTotal_ - (paused_ ? t - pausedAt_ : 0);
}

bool HeadlessAudio::Sounding(int channel) const {
    const Channel& ch = channels_[static_cast<size_t>(channel)];
    if (ch.loop) return true;
    return PlayClock() < ch.startedAt + ch.clip.seconds();
}

Voice HeadlessAudio::Play(const AudioClip& clip, const PlayOptions& options) {
    if (!clip) return {};
    bool stolen = false;
    // Sounding reads the previous occupants' records here, so the channel is overwritten only
    // after the pick.
    const int c = pool_.Pick(options.loop, [this](int ch) { return Sounding(ch); }, &stolen);
    if (c < 0) {
        ++dropped_;
        return {};
    }
    if (stolen) ++stolen_;
    const Voice v = pool_.Start(c, options.loop);
    channels_[static_cast<size_t>(c)] = {clip, PlayClock(), std::clamp(options.volume, 0.0f, 1.0f), options.loop,
                                         options.group};
    // Making room first caps the record at kHistory entries.
    if (played_.size() == kHistory) played_.pop_front();
    played_.push_back({clip.name(), now_(), options.volume, options.loop, options.group, v});
    return v;
}

void HeadlessAudio::Stop(Voice voice) {
    if (!pool_.Owns(voice)) return;
    pool_.Release(voice);
    channels_[static_cast<size_t>(voice.channel)].clip = {};
}

bool HeadlessAudio::IsPlaying(Voice voice) {
    if (!pool_.Owns(voice)) return false;
    if (Sounding(voice.channel)) return true;
    Stop(voice);  // ended on its own: free the channel as the mixer does
    return false;
}

void HeadlessAudio::SetVolume(Voice voice, float volume) {
    if (IsPlaying(voice)) channels_[static_cast<size_t>(voice.channel)].volume = std::clamp(volume, 0.0f, 1.0f);
}

void HeadlessAudio::SetPaused(bool paused) {
    // A repeated pause must not move pausedAt_, or time already spent paused would count as
    // played.
    if (paused == paused_) return;
    const double t = now_();
    if (paused) pausedAt_ = t;
    else pausedTotal_ += t - pausedAt_;
    paused_ = paused;
}

void HeadlessAudio::SetGroupOn(AudioGroup group, bool on) {
    (group == AudioGroup::Music ? musicOn_ : effectsOn_) = on;
}

int HeadlessAudio::PlayingCount() {
    int n = 0;
    for (int c = 0; c < pool_.layout().total(); ++c) {
        const Channel& ch = channels_[static_cast<size_t>(c)];
        // Stop clears the clip but leaves the loop flag, so Sounding alone would still count a
        // stopped loop.
        if (ch.clip && Sounding(c)) ++n;
    }
    return n;
}

float HeadlessAudio::AudibleVolume(Voice voice) {
    if (!IsPlaying(voice) || paused_) return 0;
    const Channel& ch = channels_[static_cast<size_t>(voice.channel)];
    const bool on = ch.group == AudioGroup::Music ? musicOn_ : effectsOn_;
    return on ? ch.volume : 0;
}

}  // namespace ws
