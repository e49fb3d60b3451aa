#pragma once
// Channel bookkeeping shared by the devices, so the silent one hands out, reuses and steals
// channels exactly as the mixer does: loops on their reserved channels first, one-shots on the
// rest, and when every effect channel is busy the oldest one-shot makes way for the new cue.

#include <functional>
#include <vector>

#include "platform/audio/audio.h"

namespace ws {

class ChannelPool {
public:
    explicit ChannelPool(const MixerLayout& layout);

    // Picks a channel for a new voice; `busy` tells whether a channel still sounds. -1 when
    // nothing can be had. Sets *stolen when the pick cuts a playing one-shot short.
    int Pick(bool looped, const std::function<bool(int channel)>& busy, bool* stolen);
    // Hands the picked channel to a new voice.
    Voice Start(int channel, bool looped);
    // Whether the voice still owns its channel (it may have ended on its own meanwhile).
    bool Owns(Voice voice) const;
    void Release(Voice voice);

    const MixerLayout& layout() const { return layout_; }
    bool IsLoopChannel(int channel) const { return channel < layout_.loopChannels; }

private:
    struct Channel {
        uint32_t serial = 0;
        bool held = false;       // a voice was started and not released
        bool looped = false;
        uint64_t startOrder = 0;
    };
    MixerLayout layout_;
    std::vector<Channel> channels_;
    uint64_t nextOrder_ = 1;
};

}  // namespace ws
