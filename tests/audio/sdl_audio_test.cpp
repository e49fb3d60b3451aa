// The SDL2_mixer device, run on SDL's dummy driver: real mixing, no speakers.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/sdl/sdl_audio.h"
#include "tests/audio/audio_fixture.h"

namespace ws {
namespace {

class SdlAudioTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
    void TearDown() override { unsetenv("SDL_AUDIODRIVER"); }

    // Waits on the wall clock for the mixer to play a clip through; false on a timeout.
    static bool WaitUntilStopped(Audio& audio, Voice v, double timeoutSeconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
        while (audio.IsPlaying(v)) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    test::TempDir dir;
};

TEST_F(SdlAudioTest, TheDummyDriverCountsAsNoDeviceAndTheWorldPlaysSilently) {
    std::string why;
    EXPECT_EQ(SdlAudio::Open(MixerLayout{}, &why), nullptr);
    EXPECT_NE(why.find("dummy"), std::string::npos);

    test::TestWorld tw;
    AudioService& audio = InstallSdlAudio(tw.world(), dir.path());
    EXPECT_NE(dynamic_cast<HeadlessAudio*>(&audio.device()), nullptr);
    int lines = 0;
    for (auto& l : tw.log().lines) lines += l.text.find("no sound device") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

TEST_F(SdlAudioTest, MixerPlaysOneShotsToTheirEndAndLoopsOnReservedChannels) {
    std::string why;
    auto mixer = SdlAudio::Open(MixerLayout{}, &why, /*allowNullDriver=*/true);
    ASSERT_NE(mixer, nullptr) << why;

    test::WriteWav(dir.path() / "tick.wav", 0.1);
    test::WriteWav(dir.path() / "hum.wav", 0.05);
    std::string error;
    const AudioClip tick = mixer->LoadClip((dir.path() / "tick.wav").string(), "tick.wav", &error);
    const AudioClip hum = mixer->LoadClip((dir.path() / "hum.wav").string(), "hum.wav", &error);
    ASSERT_TRUE(tick && hum) << error;
    EXPECT_NEAR(tick.seconds(), 0.1, 0.002);  // converted to the device rate, same length
    EXPECT_FALSE(mixer->LoadClip((dir.path() / "none.wav").string(), "none.wav", &error));
    EXPECT_FALSE(error.empty());

    const Voice loop = mixer->Play(hum, {0.5f, true, AudioGroup::Effects});
    ASSERT_TRUE(loop);
    EXPECT_LT(loop.channel, mixer->layout().loopChannels);
    mixer->SetPaused(true);
    const Voice a = mixer->Play(tick, {});  // started during the pause: waits for the resume
    const Voice b = mixer->Play(tick, {});
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.channel, b.channel);
    EXPECT_GE(a.channel, mixer->layout().loopChannels);
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_TRUE(mixer->IsPlaying(a));  // held, not run out
    mixer->SetPaused(false);
    EXPECT_TRUE(WaitUntilStopped(*mixer, a, 5));
    EXPECT_TRUE(WaitUntilStopped(*mixer, b, 5));
    EXPECT_TRUE(mixer->IsPlaying(loop));  // many passes of a 50 ms loop later
    mixer->SetGroupOn(AudioGroup::Effects, false);
    EXPECT_TRUE(mixer->IsPlaying(loop));
    mixer->Stop(loop);
    EXPECT_FALSE(mixer->IsPlaying(loop));
}

}  // namespace
}  // namespace ws
