/*
 * Decides which channel a sound gets and tells whether a voice still holds its channel. Pick only
 * chooses; Start then claims the channel and raises its serial, which is what makes Owns and
 * Release ignore earlier voices of that channel.
 */
#include "platform/audio/channel_pool.h"

#include <cassert>

namespace ws {

ChannelPool::ChannelPool(const MixerLayout& layout)
    : layout_(layout), channels_(static_cast<size_t>(layout.total())) {
    assert(layout.loopChannels >= 0 && layout.effectChannels > 0);
}

int ChannelPool::Pick(bool looped, const std::function<bool(int)>& busy, bool* stolen) {
    *stolen = false;
    const int total = layout_.total();
    // A held channel whose sound has ended counts as free, so a finished one-shot needs no
    // Release.
    auto isFree = [&](int c) { return !channels_[static_cast<size_t>(c)].held || !busy(c); };
    if (looped)
        for (int c = 0; c < layout_.loopChannels; ++c)
            if (isFree(c)) return c;
    for (int c = layout_.loopChannels; c < total; ++c)
        if (isFree(c)) return c;
    if (looped) return -1;  // a loop never cuts another sound short
    int oldest = -1;
    // Among channels started as 7, 4 and 9, the one with 4 is taken. Loops that overflowed into
    // this range are passed over; if they fill it, the result is -1.
    for (int c = layout_.loopChannels; c < total; ++c) {
        const Channel& ch = channels_[static_cast<size_t>(c)];
        if (ch.looped) continue;
        if (oldest < 0 || ch.startOrder < channels_[static_cast<size_t>(oldest)].startOrder) oldest = c;
    }
    *stolen = oldest >= 0;
    return oldest;
}

Voice ChannelPool::Start(int channel, bool looped) {
    assert(channel >= 0 && channel < layout_.total());
    Channel& ch = channels_[static_cast<size_t>(channel)];
    ++ch.serial;
    ch.held = true;
    ch.looped = looped;
    ch.startOrder = nextOrder_++;
    return {channel, ch.serial};
}

bool ChannelPool::Owns(Voice voice) const {
    if (voice.channel < 0 || voice.channel >= layout_.total()) return false;
    const Channel& ch = channels_[static_cast<size_t>(voice.channel)];
    // After a channel goes from serial 1 to 2, a voice with serial 1 no longer matches.
    return ch.held && ch.serial == voice.serial;
}

void ChannelPool::Release(Voice voice) {
    if (!Owns(voice)) return;
    channels_[static_cast<size_t>(voice.channel)].held = false;
}

}  // namespace ws
