/*
 * Plays clips through SDL_mixer, which is opened at run time, with each voice on a mixer channel
 * of its own. Opening starts SDL's audio, the mixer and the output in that order, and the
 * destructor ends them in reverse. To play, the channel pool picks a channel, the slot with the
 * same index records clip, volume and group, and the mixer starts it; later calls act on a voice
 * only while the pool says it still owns its channel. If no output opens, a silent device driven
 * by the world's clock is installed instead.
 */
#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_service.h"
#include "platform/audio/headless_audio.h"
#include "platform/engine/shared_library.h"
#include "platform/engine/world.h"

namespace ws {

namespace {

// The mixer's functions this device calls, each named once: Mix_Name is mixer().Name.
#define WS_MIXER_FUNCTIONS(X, P) \
    X(P, Init)                   \
    X(P, Quit)                   \
    X(P, OpenAudio)              \
    X(P, CloseAudio)             \
    X(P, QuerySpec)              \
    X(P, AllocateChannels)       \
    X(P, ReserveChannels)        \
    X(P, LoadWAV)                \
    X(P, FreeChunk)              \
    X(P, PlayChannel)            \
    X(P, Playing)                \
    X(P, HaltChannel)            \
    X(P, Volume)                 \
    X(P, Pause)                  \
    X(P, Resume)

struct Mixer {
    WS_LIBRARY_FUNCTIONS(WS_MIXER_FUNCTIONS, Mix_)
};

const Mixer* OpenMixer(std::string* error) {
    return OpenLibraryOnce<Mixer>(WS_SDL_MIXER_SONAME, WS_BIND_LIBRARY(WS_MIXER_FUNCTIONS, Mix_), error);
}

// Only asked for once a device is open, which opened the mixer.
const Mixer& mixer() { return *OpenMixer(nullptr); }

// Owns the chunk, which is freed with the last holder of this data. The mixer reads the samples in
// place, so a clip must be held for as long as it sounds.
struct SdlClipData : ClipData {
    Mix_Chunk* chunk = nullptr;
    ~SdlClipData() override {
        if (chunk) mixer().FreeChunk(chunk);
    }
};

constexpr int kRate = 44100;
constexpr int kBufferFrames = 1024;  // about 23 ms: a tap is heard within a frame or two

}  // namespace

std::unique_ptr<SdlAudio> SdlAudio::Open(const MixerLayout& layout, std::string* error,
                                         bool allowNullDriver) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        *error = SDL_GetError();
        return nullptr;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    const std::string name = driver ? driver : "";
    if (!allowNullDriver && (name == "dummy" || name == "disk")) {
        *error = "the \"" + name + "\" audio driver has no output";
        // SDL counts the starts of a subsystem, so each failure from here on gives back the one
        // taken above.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    const Mixer* mix = OpenMixer(error);
    if (!mix) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    mix->Init(MIX_INIT_OGG);  // WAV needs nothing; without Ogg support only Ogg clips fail to load
    if (mix->OpenAudio(kRate, AUDIO_S16SYS, 2, kBufferFrames) != 0) {
        *error = SDL_GetError();
        mix->Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // The constructor sizes channels_ by the same total, so one index is valid for both the
    // mixer's channel and its slot.
    mix->AllocateChannels(layout.total());
    mix->ReserveChannels(layout.loopChannels);
    // The mixer marks a paused channel with the tick count of the pause, so a pause in SDL's
    // first millisecond would not hold. Start-up is never that quick in the game; tests are.
    while (SDL_GetTicks() == 0) SDL_Delay(1);
    return std::unique_ptr<SdlAudio>(new SdlAudio(layout));
}

SdlAudio::SdlAudio(const MixerLayout& layout)
    : pool_(layout), channels_(static_cast<size_t>(layout.total())) {}

SdlAudio::~SdlAudio() {
    // The order matters: the mixer must stop reading before the slots let go of their clips, and
    // chunks freed by that must go while the mixer is still open. Left to the member's own
    // destruction, the slots would empty only after Quit.
    mixer().HaltChannel(-1);
    channels_.clear();
    mixer().CloseAudio();
    mixer().Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

AudioClip SdlAudio::LoadClip(const std::string& file, const std::string& name, std::string* error) {
    Mix_Chunk* chunk = mixer().LoadWAV(file.c_str());
    if (!chunk) {
        *error = SDL_GetError();
        return {};
    }
    auto data = std::make_shared<SdlClipData>();
    data->chunk = chunk;
    data->name = name;
    int freq = 0, channels = 0;
    Uint16 format = 0;
    // The mixer converts a clip to the output's format as it loads, so the length is worked out
    // from the output's figures, not the file's. At 44100 Hz in 16-bit stereo a frame is 2 * 16 /
    // 8 = 4 bytes, and 176400 bytes last one second. If the query fails, the zeros skip the
    // division.
    mixer().QuerySpec(&freq, &format, &channels);
    const int frameBytes = channels * static_cast<int>(SDL_AUDIO_BITSIZE(format)) / 8;
    if (freq > 0 && frameBytes > 0) data->seconds = static_cast<double>(chunk->alen) / (frameBytes * freq);
    return AudioClip(std::move(data));
}

// A group that is off is played at volume 0 while the slot keeps the wanted volume, so switching
// it on again restores it. With the group on, 0.3 becomes 0.3 * 128 = 38.4, rounded to 38.
void SdlAudio::ApplyVolume(int channel) {
    const Channel& ch = channels_[static_cast<size_t>(channel)];
    const bool on = ch.group == AudioGroup::Music ? musicOn_ : effectsOn_;
    mixer().Volume(channel, on ? static_cast<int>(std::lround(ch.volume * MIX_MAX_VOLUME)) : 0);
}

Voice SdlAudio::Play(const AudioClip& clip, const PlayOptions& options) {
    if (!clip) return {};
    const auto* data = static_cast<const SdlClipData*>(clip.data());
    bool stolen = false;
    // The pool learns from the callback which channels are still sounding; a negative pick means
    // there is none for this sound, and the caller gets an empty voice.
    const int c = pool_.Pick(
        options.loop, [](int ch) { return mixer().Playing(ch) != 0; }, &stolen);
    if (c < 0) return {};
    // Filling the slot below lets go of the old clip, so the mixer must have finished with its
    // chunk by then.
    if (stolen) mixer().HaltChannel(c);
    const Voice v = pool_.Start(c, options.loop);
    channels_[static_cast<size_t>(c)] = {clip, std::clamp(options.volume, 0.0f, 1.0f), options.group};
    // Set before the start, so that the first samples are already at the right volume.
    ApplyVolume(c);
    // The mixer takes -1 as looping without end and 0 as playing once. On failure the voice is
    // given back, or the channel would stay taken with nothing playing.
    if (mixer().PlayChannel(c, data->chunk, options.loop ? -1 : 0) < 0) {
        pool_.Release(v);
        return {};
    }
    // A sound started during a pause is held at once and begins with the next resume.
    if (paused_) mixer().Pause(c);
    return v;
}

void SdlAudio::Stop(Voice voice) {
    // Halting by channel number alone could cut off another sound that has the channel by now.
    if (!pool_.Owns(voice)) return;
    mixer().HaltChannel(voice.channel);
    pool_.Release(voice);
}

// Asking also tidies up: a voice found to have ended is released here. A paused channel still
// counts as playing to the mixer, so a pause does not end voices.
bool SdlAudio::IsPlaying(Voice voice) {
    if (!pool_.Owns(voice)) return false;
    if (mixer().Playing(voice.channel)) return true;
    pool_.Release(voice);
    return false;
}

void SdlAudio::SetVolume(Voice voice, float volume) {
    if (!pool_.Owns(voice)) return;
    channels_[static_cast<size_t>(voice.channel)].volume = std::clamp(volume, 0.0f, 1.0f);
    ApplyVolume(voice.channel);
}

void SdlAudio::SetPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    if (paused)
        mixer().Pause(-1);
    else
        mixer().Resume(-1);
}

void SdlAudio::SetGroupOn(AudioGroup group, bool on) {
    (group == AudioGroup::Music ? musicOn_ : effectsOn_) = on;
    // Reaches sounds already playing; later ones read the flag as they start. Slots not yet used
    // count as effects and are set too, which does no harm as Play sets the volume again.
    for (int c = 0; c < pool_.layout().total(); ++c)
        if (channels_[static_cast<size_t>(c)].group == group) ApplyVolume(c);
}

AudioService& InstallSdlAudio(World& world, std::filesystem::path clipFolder) {
    std::string why;
    std::unique_ptr<Audio> device = SdlAudio::Open(MixerLayout{}, &why);
    if (!device) {
        world.log().Warning("audio: no sound device (" + why + "), playing silently");
        // The clock is read through a reference to the world, so the world must outlive this
        // device.
        device = std::make_unique<HeadlessAudio>([&world] { return world.time().unscaledTime; });
    }
    return AudioService::Install(world, std::move(device), std::move(clipFolder));
}

}  // namespace ws
