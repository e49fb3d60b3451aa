// Audio sources on the silent device: overlapping one-shots, loops and their swaps, clip ends,
// channel budget, the sound and music switches, app pause, and music that outlives a scene.

#include <gtest/gtest.h>

#include "platform/audio/audio_types.h"
#include "platform/engine/type_registry.h"
#include "platform/services/sqlite_settings.h"
#include "tests/audio/audio_fixture.h"

namespace ws {
namespace {

using test::AudioWorld;

TEST(AudioSource, OneShotsOverlapOnOneSource) {
    AudioWorld w;
    const std::string chime = w.Clip("chime.wav", 1.0);
    const std::string voice = w.Clip("voice.wav", 1.2);
    AudioSource& fx = w.Source("fx");
    fx.volume = 0.5f;
    // A one-shot's volume is the source's volume times the scale passed with the call: 0.5 here,
    // and 0.5 * 0.8 = 0.4 for the voice below.
    fx.PlayOneShot(chime);
    w.tw.Step(0.2);
    fx.PlayOneShot(voice, 0.8f);
    fx.PlayOneShot(chime);  // the same clip again does not cut the first one short
    EXPECT_EQ(w.device().PlayingCount(), 3);
    ASSERT_EQ(w.device().played().size(), 3u);
    EXPECT_FLOAT_EQ(w.device().played()[0].volume, 0.5f);
    EXPECT_FLOAT_EQ(w.device().played()[1].volume, 0.4f);
    EXPECT_FALSE(fx.isPlaying());  // one-shots are not the source's own clip

    // The clock is now at 1.05 s. The first chime ended at 1.0, the second runs from 0.2 to 1.2
    // and the voice from 0.2 to 1.4, so the next step, to 1.45, ends both.
    w.tw.Step(0.85);  // the first chime has ended, the rest go on
    EXPECT_EQ(w.device().PlayingCount(), 2);
    w.tw.Step(0.4);
    EXPECT_EQ(w.device().PlayingCount(), 0);
}

// A run without a sound card can last for hours: the record of plays stays the same size.
TEST(AudioSource, TheSilentDeviceKeepsOnlyItsLatestPlays) {
    AudioWorld w;
    const std::string tick = w.Clip("tick.wav", 0.01);
    AudioSource& fx = w.Source("fx");
    for (size_t i = 0; i < 10 * HeadlessAudio::kHistory; ++i) {
        // The volume marks each play with its index modulo 100, so the last record can be told
        // apart from its neighbours: the final index is 10 * kHistory - 1.
        fx.volume = static_cast<float>(i % 100) / 100;
        fx.PlayOneShot(tick);
        // A step of 0.02 s outlasts the 0.01 s clip, so the voices started since the previous step
        // end here and do not pile up on the channels.
        if (i % 8 == 0) w.tw.Step(0.02);
    }
    ASSERT_EQ(w.device().played().size(), HeadlessAudio::kHistory);
    EXPECT_FLOAT_EQ(w.device().played().back().volume, static_cast<float>((10 * HeadlessAudio::kHistory - 1) % 100) / 100);
    EXPECT_EQ(w.device().played().front().clip, tick);
}

TEST(AudioSource, OwnClipPlaysItsLengthOnRealTimeAndStops) {
    AudioWorld w;
    AudioSource& s = w.Source("s", w.Clip("pop.wav", 0.5));
    s.Play();
    EXPECT_TRUE(s.isPlaying());
    // The fixture's device takes its time from unscaledTime, so these steps still count: 0.45 s is
    // inside the 0.5 s clip and 0.55 s is past it.
    w.tw->time().timeScale = 0;  // a game paused by time scale still hears its sounds end
    w.tw.Step(0.45);
    EXPECT_TRUE(s.isPlaying());
    w.tw.Step(0.1);
    EXPECT_FALSE(s.isPlaying());

    s.Play();
    w.tw.Step(0.2);
    s.Stop();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(w.device().PlayingCount(), 0);

    s.Play();
    w.tw.Step(0.3);
    s.Play();  // restarts from the top
    // 0.6 s have passed since the first of these two calls, more than the clip's 0.5 s, but only
    // 0.3 s since the restart.
    w.tw.Step(0.3);
    EXPECT_TRUE(s.isPlaying());
}

TEST(AudioSource, LoopGoesOnUntilStoppedOnAReservedChannel) {
    AudioWorld w;
    AudioSource& boil = w.Source("boil", w.Clip("boil_loop.wav", 0.5), true);
    boil.Play();
    // Six times the clip's length, so the source can only still be playing because it wrapped
    // round.
    w.tw.Step(3);
    EXPECT_TRUE(boil.isPlaying());
    // Loop channels have the lowest numbers, from 0 up to loopChannels, and effect channels come
    // after them.
    EXPECT_LT(boil.voice().channel, w.device().layout().loopChannels);
    EXPECT_TRUE(w.device().played().back().loop);
    boil.Stop();
    EXPECT_FALSE(boil.isPlaying());
}

TEST(AudioSource, SwappingTheLoopedClipKeepsOneVoice) {
    AudioWorld w;
    const std::string stir = w.Clip("stir_loop.wav", 2);
    const std::string sizzle = w.Clip("sizzle_loop.wav", 2);
    AudioSource& loop = w.Source("loop", stir, true);
    loop.Play();
    w.tw.Step(0.5);

    // Changing the clip of a playing source starts the new clip at once, without another Play, and
    // ends the old voice, so the count stays at one.
    loop.SetClip(sizzle);
    EXPECT_TRUE(loop.isPlaying());
    EXPECT_EQ(w.device().PlayingCount(), 1);
    EXPECT_EQ(w.device().played().back().clip, sizzle);

    for (int i = 0; i < 10; ++i) {  // a caller that asks every frame
        loop.SetClip(sizzle);
        w.tw.Frames(1);
    }
    // Setting the clip that is already playing does nothing. A restart on each call would have
    // left eleven plays on record.
    EXPECT_EQ(w.PlayedCount(sizzle), 1);

    loop.SetClip("");
    EXPECT_FALSE(loop.isPlaying());
    loop.SetClip(stir);  // a stopped source stays stopped until asked
    EXPECT_FALSE(loop.isPlaying());
    loop.Play();
    EXPECT_TRUE(loop.isPlaying());
    EXPECT_EQ(w.device().PlayingCount(), 1);
}

TEST(AudioSource, PlayOnAwakeFollowsTheObjectsActivity) {
    AudioWorld w;
    GameObject& pot = w.tw.Create("pot");
    // The object is switched off before the source is added, so clip, loop and playOnAwake are all
    // in place when activation starts the sound.
    pot.SetActive(false);
    auto& s = pot.AddComponent<AudioSource>();
    s.clip = w.Clip("boil_loop.wav", 1);
    s.loop = true;
    s.playOnAwake = true;
    EXPECT_TRUE(w.device().played().empty());
    pot.SetActive(true);
    EXPECT_TRUE(s.isPlaying());
    pot.SetActive(false);
    EXPECT_EQ(w.device().PlayingCount(), 0);
    pot.SetActive(true);
    // Deactivation stopped the voice, and each activation starts a new one, hence two plays on
    // record.
    EXPECT_EQ(w.PlayedCount("boil_loop.wav"), 2);
}

TEST(AudioSource, OneShotsRingOutWhenTheirSourceGoesAway) {
    AudioWorld w;
    AudioSource& s = w.Source("s", w.Clip("loop.wav", 1), true);
    s.Play();
    s.PlayOneShot(w.Clip("ding.wav", 1));
    // The source's own loop stops with it, while the one-shot keeps its voice. After the frame
    // below s must not be used, so the checks go through the device's record, where the loop is
    // entry 0 and the one-shot entry 1.
    w.tw->Destroy(s.gameObject());
    w.tw.Frames(1);
    ASSERT_EQ(w.device().PlayingCount(), 1);
    EXPECT_EQ(w.device().played()[1].clip, "ding.wav");
    EXPECT_TRUE(w.device().IsPlaying(w.device().played()[1].voice));
}

TEST(AudioSource, BadClipsAreReportedOnceAndPlayNothing) {
    AudioWorld w;
    // This file does exist, so its failure comes from the content check and not from opening it.
    std::ofstream(w.clips.path() / "notes.txt") << "a shopping list, not a sound";
    struct Case {
        const char* path;
        const char* why;
    } cases[] = {
        {"missing.wav", "cannot open"},
        {"notes.txt", "neither a WAV nor an Ogg"},
        {"../outside.wav", "stays inside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        AudioSource& s = w.Source("s", c.path);
        // Three attempts on the same path, two through Play and one through PlayOneShot, must
        // leave a single error between them.
        s.Play();
        s.Play();
        s.PlayOneShot(c.path);
        EXPECT_FALSE(s.isPlaying());
        int errors = 0;
        // The log gathers lines from all the cases in this world, so errors are counted by the
        // path they mention.
        for (auto& line : w.tw.log().lines)
            errors += line.level == LogLevel::Error && line.text.find(c.path) != std::string::npos;
        EXPECT_EQ(errors, 1);
        EXPECT_TRUE(w.tw.log().Contains(c.why, LogLevel::Error));
    }
    EXPECT_TRUE(w.device().played().empty());
}

// --- channels ---

TEST(AudioChannels, ThirtyTwoCuesInOneStepAllPlay) {
    AudioWorld w;
    AudioSource& loop = w.Source("loop", w.Clip("sizzle_loop.wav", 1), true);
    loop.Play();
    AudioSource& fx = w.Source("fx");
    const std::string pop = w.Clip("pop.wav", 0.5);
    // No time passes between these calls, so all 32 need a channel at the same moment. With the
    // loop that makes 33 voices, none of them stolen or dropped.
    for (int i = 0; i < 32; ++i) fx.PlayOneShot(pop);
    EXPECT_EQ(w.PlayedCount(pop), 32);
    EXPECT_EQ(w.device().PlayingCount(), 33);
    EXPECT_EQ(w.device().stolenCount(), 0);
    EXPECT_EQ(w.device().droppedCount(), 0);
    EXPECT_TRUE(loop.isPlaying());
}

TEST(AudioChannels, PastTheBudgetTheOldestOneShotMakesWayAndLoopsAreNeverCut) {
    AudioWorld w;
    const MixerLayout& layout = w.device().layout();
    const std::string pop = w.Clip("pop.wav", 1);
    const std::string hum = w.Clip("hum_loop.wav", 1);
    HeadlessAudio& d = w.device();
    // Played straight on the device to get hold of its Voice, which PlayOneShot is not asked for
    // here. It is the oldest one-shot and takes one effect channel, so the loop below starts at 1
    // and fills the rest exactly.
    const Voice first = d.Play(w.audio().Clip(pop), {});
    for (int i = 1; i < layout.effectChannels; ++i) w.Source("fx").PlayOneShot(pop);
    EXPECT_EQ(d.stolenCount(), 0);
    w.Source("late").PlayOneShot(pop);
    EXPECT_EQ(d.stolenCount(), 1);
    EXPECT_FALSE(d.IsPlaying(first));
    // A Voice therefore identifies one particular play and not just a channel number, as the
    // channel is in use again by now.
    d.Stop(first);  // a stale voice does not stop the cue that took its channel
    EXPECT_EQ(d.PlayingCount(), layout.effectChannels);

    // Loops fill their own channels, then free effect channels, then are refused.
    std::vector<AudioSource*> loops;
    // The effect channels are still full of one-shots, so the one loop beyond loopChannels finds
    // no place. Unlike a late one-shot, it does not push an older sound out.
    for (int i = 0; i < layout.loopChannels + 1; ++i) {
        loops.push_back(&w.Source("loop", hum, true));
        loops.back()->Play();
    }
    EXPECT_FALSE(loops.back()->isPlaying());
    EXPECT_EQ(d.droppedCount(), 1);
    EXPECT_TRUE(w.tw.log().Contains("no free channel", LogLevel::Warning));
    w.tw.Step(1.1);  // the one-shots end and free their channels
    loops.back()->Play();
    EXPECT_TRUE(loops.back()->isPlaying());
    // The loop channels are all taken by the other loops, so this one has borrowed an effect
    // channel.
    EXPECT_GE(loops.back()->voice().channel, layout.loopChannels);
    // Twice as many one-shots as there are effect channels forces repeated stealing, which has to
    // pass over the borrowed channel as well as the reserved ones.
    for (int i = 0; i < layout.effectChannels * 2; ++i) w.Source("fx").PlayOneShot(pop);
    for (AudioSource* l : loops) EXPECT_TRUE(l->isPlaying());
}

// --- switches ---

TEST(AudioSwitches, PersistInTheStoredSettingsAndMuteTheRightGroup) {
    test::TempDir data;
    {
        // The inner scope ends the first world before the second opens the same folder, so what
        // the second reads has come from storage. The folder is declared outside and outlives
        // both.
        AudioWorld w;
        w.UseSettings(SqliteSettings::Open(data.path(), w.tw->log()));
        EXPECT_TRUE(w.audio().soundOn());  // on when never set
        EXPECT_TRUE(w.audio().musicOn());
        w.audio().SetSoundOn(false);
        // The default of -1 tells a switch that was never written from one stored as 0.
        EXPECT_EQ(w.tw->settings().GetInt("SoundOn", -1), 0);
        EXPECT_EQ(w.tw->settings().GetInt("MusicOn", -1), -1);  // only what changed is written
    }

    AudioWorld w;
    w.UseSettings(SqliteSettings::Open(data.path(), w.tw->log()));
    EXPECT_FALSE(w.audio().soundOn());
    EXPECT_TRUE(w.audio().musicOn());

    AudioSource& music = w.Source("music", w.Clip("music_loop.wav", 2), true);
    // This flag puts the source in the music group. fx leaves it unset and so follows the sound
    // switch.
    music.music = true;
    music.volume = 0.7f;
    AudioSource& fx = w.Source("fx", w.Clip("sizzle_loop.wav", 2), true);
    music.Play();
    fx.Play();
    EXPECT_TRUE(fx.isPlaying());  // muted sounds still run, so nothing waits on a silent clip
    EXPECT_FLOAT_EQ(w.device().AudibleVolume(fx.voice()), 0);
    EXPECT_FLOAT_EQ(w.device().AudibleVolume(music.voice()), 0.7f);

    w.audio().SetMusicOn(false);  // reaches the playing voices at once
    w.audio().SetSoundOn(true);
    EXPECT_FLOAT_EQ(w.device().AudibleVolume(music.voice()), 0);
    EXPECT_FLOAT_EQ(w.device().AudibleVolume(fx.voice()), 1);
    EXPECT_EQ(w.tw->settings().GetInt("SoundOn", -1), 1);
    EXPECT_EQ(w.tw->settings().GetInt("MusicOn", -1), 0);
}

// --- app pause ---

TEST(AudioPause, AppPauseHoldsEverySoundAndResumeGoesOn) {
    AudioWorld w;
    AudioSource& music = w.Source("music", w.Clip("music_loop.wav", 2), true);
    music.music = true;
    music.Play();
    AudioSource& fx = w.Source("fx", w.Clip("chime.wav", 1));
    fx.Play();
    w.tw.Step(0.2);

    w.tw->SetAppPaused(true);
    EXPECT_FLOAT_EQ(w.device().AudibleVolume(music.voice()), 0);
    // Started during the pause, this one-shot still has its full second to play after resume,
    // while fx has 0.8 s left.
    fx.PlayOneShot("chime.wav");  // a delayed call firing in the background waits too
    // Longer than either chime, so both would be over by now if paused time counted.
    w.tw.Step(5);
    EXPECT_TRUE(fx.isPlaying());  // held where it was, not run out in the background
    EXPECT_FLOAT_EQ(w.device().AudibleVolume(fx.voice()), 0);

    w.tw->SetAppPaused(false);
    EXPECT_FLOAT_EQ(w.device().AudibleVolume(music.voice()), 1);
    // The music, the source's own chime and the one-shot.
    EXPECT_EQ(w.device().PlayingCount(), 3);
    w.tw.Step(0.7);
    EXPECT_TRUE(fx.isPlaying());
    // After resume fx has played 0.2 + 0.7 + 0.15 = 1.05 s and is over. The one-shot is at 0.85 s
    // and ends in the next step, at 1.05 s.
    w.tw.Step(0.15);
    EXPECT_FALSE(fx.isPlaying());  // 0.2 s before the pause and 0.8 s after it
    EXPECT_EQ(w.device().PlayingCount(), 2);
    w.tw.Step(0.2);
    EXPECT_EQ(w.device().PlayingCount(), 1);  // the music alone
}

TEST(AudioPause, ASourceWokenDuringThePauseStaysSilentUntilResume) {
    AudioWorld w;
    const std::string clip = w.Clip("music_loop.wav", 2);
    w.tw->SetAppPaused(true);
    GameObject& o = w.tw.Create("late");
    auto& s = o.AddComponent<AudioSource>();
    s.clip = clip;
    s.loop = true;
    s.playOnAwake = true;
    // A play during the pause is accepted and gets a voice, held at an audible volume of 0.
    // Resuming raises it to 1 without another Play.
    s.Play();
    EXPECT_TRUE(w.device().paused());
    EXPECT_FLOAT_EQ(w.device().AudibleVolume(s.voice()), 0);
    w.tw->SetAppPaused(false);
    EXPECT_FLOAT_EQ(w.device().AudibleVolume(s.voice()), 1);
}

// --- music across scenes ---

// Marks its object to survive scene loads; a later copy destroys itself, as the game's
// background-music keeper does.
class KeepOne : public Component {
public:
    // Static, so it is shared by all worlds in the process. A test that uses it has to clear it
    // before and after.
    static inline Ref<KeepOne> kept;
    // The first copy to be created wins. A later one destroys its whole object and returns before
    // DontDestroyOnLoad, so it neither replaces the kept one nor survives.
    void OnCreate() override {
        if (kept && kept.get() != this) {
            world().Destroy(gameObject());
            return;
        }
        kept = this;
        gameObject().DontDestroyOnLoad();
    }
};

class TwoScenes : public SceneLoader {
public:
    explicit TwoScenes(std::string musicClip) : music_(std::move(musicClip)) {}
    const std::vector<std::string>& BuildList() const override { return names_; }
    // Builds the same two objects whatever the name, so each load brings another BgSound, which
    // must give way to the kept one, and a fresh Pan, which belongs to its scene.
    StagedScene Build(World& world, std::string_view name) override {
        StagedScene s;
        s.name = std::string(name);
        GameObject& bg = world.CreateStagedObject("BgSound");
        bg.AddComponent<KeepOne>();
        auto& m = bg.AddComponent<AudioSource>();
        m.clip = music_;
        m.loop = m.music = m.playOnAwake = true;
        s.roots.push_back(&bg);
        GameObject& pan = world.CreateStagedObject("Pan");
        auto& sizzle = pan.AddComponent<AudioSource>();
        sizzle.clip = "sizzle_loop.wav";
        sizzle.loop = sizzle.playOnAwake = true;
        s.roots.push_back(&pan);
        return s;
    }

private:
    std::vector<std::string> names_{"Kitchen", "Shop"};
    std::string music_;
};

TEST(AudioMusic, ALoopOnASurvivingObjectPlaysOnThroughSceneLoads) {
    AudioWorld w;
    KeepOne::kept = nullptr;
    const std::string music = w.Clip("music_loop.wav", 3);
    w.Clip("sizzle_loop.wav", 1);
    w.tw->scenes().SetLoader(std::make_unique<TwoScenes>(music));
    ASSERT_EQ(w.tw->scenes().LoadNow("Kitchen"), "");
    w.tw.Step(1);
    AudioSource* bg = KeepOne::kept->gameObject().GetComponent<AudioSource>();
    // Kept as the identity of this one play: a restarted track would get a different voice, even
    // with the same clip.
    const Voice track = bg->voice();
    ASSERT_TRUE(bg->isPlaying());
    const Voice firstSizzle = w.tw->Find("Pan")->GetComponent<AudioSource>()->voice();

    for (const char* next : {"Shop", "Kitchen", "Shop"}) {
        SCOPED_TRACE(next);
        w.tw->scenes().LoadScene(next);
        // LoadScene asks for the change and the frame carries it out, whereas LoadNow above loads
        // at once and returns an error text.
        w.tw.Frames(1);
        EXPECT_EQ(w.tw->scenes().activeSceneName(), next);
        EXPECT_EQ(KeepOne::kept->gameObject().GetComponent<AudioSource>()->voice(), track);
        EXPECT_TRUE(w.device().IsPlaying(track));
        w.tw.Step(1);
    }
    // The steps add up to 4 s, more than the 3 s track, so wrapping round does not count as a new
    // play either. The duplicates' playOnAwake never reaches the device.
    EXPECT_EQ(w.PlayedCount(music), 1);  // never restarted, never doubled
    EXPECT_FALSE(w.device().IsPlaying(firstSizzle));  // the scene's own loop went with its scene
    // One for each load: Kitchen, Shop, Kitchen, Shop. Only the last is still running, which with
    // the music makes the two voices below.
    EXPECT_EQ(w.PlayedCount("sizzle_loop.wav"), 4);
    EXPECT_EQ(w.device().PlayingCount(), 2);
    // The kept component goes with this world, so the static must not go on referring to it.
    KeepOne::kept = nullptr;
}

// --- registry ---

TEST(AudioTypes, SourceIsRegisteredWithItsSceneFields) {
    RegisterAudioTypes();
    RegisterAudioTypes();  // harmless twice
    const TypeInfoBase* t = TypeRegistry::Global().Find("AudioSource");
    ASSERT_NE(t, nullptr);
    // Fields and methods are looked up by text, so renaming one in the registration breaks the
    // lookup without a compile error.
    for (const char* f : {"clip", "volume", "loop", "playOnAwake", "music"}) EXPECT_NE(t->FindField(f), nullptr) << f;
    EXPECT_EQ(t->FindField("clip")->type.kind, FieldKind::String);
    EXPECT_NE(t->FindMethod("Play"), nullptr);
    EXPECT_NE(t->FindMethod("Stop"), nullptr);
    // The factory returns the object through a base pointer, and the cast proves that the concrete
    // type is the registered one.
    auto c = t->create();
    EXPECT_NE(dynamic_cast<AudioSource*>(c.get()), nullptr);
}

}  // namespace
}  // namespace ws
