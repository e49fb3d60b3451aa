// The sound manager's cues and loop channel, the background music that outlives scene loads, and
// the particle player.

#include <gtest/gtest.h>

#include "game/audio/bg_sound_controller.h"
#include "game/audio/particle_player.h"
#include "tests/game/interaction/spine_fixture.h"

namespace ws {
namespace {

using test::SpineWorld;
using Clips = std::vector<std::string>;

// The entries are spliced in as JSON text, so they must form valid array elements.
std::string SceneWithSounds() { return R"({ "objects": [ )" + test::SoundManagerEntries() + " ] }"; }

// Keeps the task chimes in playing order and drops other clips, such as the spoken greeting that
// goes with a cue.
Clips TaskSounds(SpineWorld& w) {
    Clips out;
    for (const std::string& c : w.Played())
        if (c.rfind("task_chime_", 0) == 0) out.push_back(c);
    return out;
}

// The counter is static, so a new manager carries on where the old one stopped. It moves on before
// playing and wraps after 5. Clip numbers are one above the entry index: entry 1 plays
// task_chime_2, entry 0 task_chime_1.
TEST(SoundManager, TheCueCounterRunsOnAcrossScenes) {
    SpineWorld w;
    ASSERT_EQ(w.tw.LoadSceneJson("Kitchen", SceneWithSounds()), "");
    for (int i = 0; i < 3; ++i) SoundManager::instance->PLayParticleAndSOund();
    ASSERT_EQ(w.tw.LoadSceneJson("Pantry", SceneWithSounds()), "");
    // The instance is read again after the load, since the second scene brings its own manager.
    SoundManager& second = *SoundManager::instance;
    for (int i = 0; i < 4; ++i) second.PLayParticleAndSOund();

    // Entries 1, 2, 3 in the first scene, then 4, 5, 0, 1 in the second.
    EXPECT_EQ(TaskSounds(w),
              (Clips{"task_chime_2.wav", "task_chime_3.wav", "task_chime_4.wav", "task_chime_5.wav",
                     "task_chime_6.wav", "task_chime_1.wav", "task_chime_2.wav"}));
    const Clips played = w.Played();
    ASSERT_GE(played.size(), 2u);
    EXPECT_EQ(played[played.size() - 2], "task_chime_2.wav");
    EXPECT_EQ(played.back(), "voice_great.wav") << "the greeting of the same entry follows";
    EXPECT_EQ(SoundManager::counter, 1);
    // This manager played entries 4, 5, 0 and 1. Entries 2 and 3 belonged to the first scene's
    // manager, so their effects stay idle here.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(second.TaskParticles[static_cast<size_t>(i)]->isPlaying(),
                  i == 0 || i == 1 || i == 4 || i == 5)
            << i;
}

TEST(SoundManager, FinalTaskPAtTheStartPlaysEntryZeroAndTheSparkle) {
    SpineWorld w;
    SoundManager& s = w.AddSoundManager();
    s.FinalTaskP();
    EXPECT_EQ(SoundManager::counter, 0);
    // Entry 0 is the current one because the counter has not moved, and index 5 is the last
    // effect, which serves as the sparkle.
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(s.TaskParticles[i]->isPlaying(), i == 0 || i == 5) << i;
    EXPECT_EQ(w.Played(), (Clips{"task_chime_1.wav"}));
}

TEST(SoundManager, StopLoopThenPlayLoopStartsTheNewClipOnTheLoopChannel) {
    SpineWorld w;
    SoundManager& s = w.AddSoundManager();
    s.PlayLoop("boil_loop.wav");
    EXPECT_TRUE(s.loopSource->isPlaying());
    s.StopLoop();
    EXPECT_FALSE(s.loopSource->isPlaying());
    // StopLoop also clears the clip, unlike StopLoopForCurrent below, which only halts playback.
    EXPECT_EQ(s.loopSource->clip, "");
    s.PlayLoop("stir_loop.wav");
    EXPECT_TRUE(s.loopSource->isPlaying());
    EXPECT_EQ(s.loopSource->clip, "stir_loop.wav");
    EXPECT_TRUE(w.device().played().back().loop);
    EXPECT_EQ(w.device().played().back().clip, "stir_loop.wav");
    EXPECT_TRUE(w.tw.log().Contains("CAlss"));

    s.StopLoopForCurrent();
    EXPECT_FALSE(s.loopSource->isPlaying());
    EXPECT_EQ(s.loopSource->clip, "stir_loop.wav") << "the clip stays for the next start";
}

// The sparkle is the last of TaskParticles, shared with the cue entries, yet highlighting must
// leave the cue counter where it was.
TEST(SoundManager, TheSelectionSparkleIsMovedThenPlayed) {
    SpineWorld w;
    SoundManager& s = w.AddSoundManager();
    s.HighlightAt({2, -1, 0});
    EXPECT_EQ(s.TaskParticles.back()->transform().position(), (Vec3{2, -1, 0}));
    EXPECT_TRUE(s.TaskParticles.back()->isEmitting());
    EXPECT_TRUE(w.tw.log().Contains("SelectedP"));
    EXPECT_EQ(SoundManager::counter, 0);
}

// --- background music ---

std::string SceneWithMusic(const std::string& other) {
    // Each scene carries its own Music object set to play on awake, so every load offers a copy
    // that would start a second track if it were kept. The other object only makes the scenes
    // differ.
    return R"({ "objects": [
        { "name": "Music", "components": [ { "type": "BgSoundController" },
            { "type": "AudioSource", "clip": "music_loop.ogg", "loop": true, "music": true, "playOnAwake": true } ] },
        { "name": ")" +
           other + R"(" } ] })";
}

TEST(BgSoundController, OneMusicObjectAndOneUninterruptedTrackAcrossScenes) {
    SpineWorld w;
    ASSERT_EQ(w.tw.LoadSceneJson("Menu", SceneWithMusic("Play")), "");
    GameObject* music = w.tw->Find("Music");
    ASSERT_NE(music, nullptr);
    // This reference is used after later loads, which works only because the first Music object
    // survives them.
    AudioSource& track = *music->GetComponent<AudioSource>();
    // A restarted track could also report isPlaying, so the voice is remembered to show that the
    // same playback is still running.
    const Voice voice = track.voice();
    ASSERT_TRUE(track.isPlaying());
    w.tw.Step(1);

    ASSERT_EQ(w.tw.LoadSceneJson("Select", SceneWithMusic("Dish")), "");
    // Gives the surplus copy time to be removed before the next load and the final count.
    w.tw.Frames(2);
    ASSERT_EQ(w.tw.LoadSceneJson("Menu", SceneWithMusic("Play")), "");
    w.tw.Frames(2);
    int musicObjects = 0;
    for (GameObject* root : w.tw->RootObjects()) musicObjects += root->name() == "Music";
    EXPECT_EQ(musicObjects, 1);
    EXPECT_EQ(BgSoundController::Instance(), music->GetComponent<BgSoundController>());
    EXPECT_EQ(track.voice(), voice);
    EXPECT_TRUE(track.isPlaying());
    EXPECT_EQ(w.PlayedCount("music_loop.ogg"), 1) << "the copies never started a track";
}

// --- the particle player ---

TEST(ParticlePlayer, PlaysItsEffectOrTheSharedOneShotWhenAsked) {
    SpineWorld w;
    w.AddSoundManager();
    GameObject& o = w.tw.Create("Steam");
    // The object stays inactive while it is put together, so playOnAwake and PlayableP are set
    // before anything can start.
    o.SetActive(false);
    auto& puff = o.AddComponent<ParticleSystem>();
    puff.playOnAwake = false;
    auto& player = o.AddComponent<ParticlePlayer>();
    player.PlayableP = &puff;
    o.SetActive(true);
    EXPECT_FALSE(puff.isPlaying());
    // As a button or an animation event would: by method name.
    const MethodInfo* play = TypeRegistry::Global().Of<ParticlePlayer>()->FindMethod("Playparticles");
    // The methods are found by their registered names, so a rename must be matched here and
    // wherever else the name is used as text.
    ASSERT_NE(play, nullptr);
    play->call(player, {});
    EXPECT_TRUE(puff.isEmitting());
    // The sound goes through the shared manager, which is why one was added at the start although
    // the player holds no reference to it.
    TypeRegistry::Global().Of<ParticlePlayer>()->FindMethod("Soundplayer")->call(player, {});
    EXPECT_EQ(w.Played(), (Clips{"pop.wav"}));
}

}  // namespace
}  // namespace ws
