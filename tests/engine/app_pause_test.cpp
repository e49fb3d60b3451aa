// The app pause: while the window is minimised or a full-screen ad covers the game, the game
// stands still as a suspended app does, yet the main-thread queue drains and real time goes on.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/engine/physics2d/box_collider2d.h"
#include "platform/engine/physics2d/contact_system.h"
#include "platform/engine/tween.h"
#include "platform/engine/type_registry.h"
#include "tests/support/test_world.h"

namespace ws {
namespace {

// Takes one component through an app pause and checks which clocks stop and which go on. Before
// the pause the test starts a delayed call, a tween and two half-second waits, one on game time
// and one on real time; it then steps two seconds while paused, resumes and looks again. The
// component's hooks just count, record or set flags, and the test reads those fields. The frame
// run before the pause matters, since it gets the waits and the tween under way.
class Kitchen : public Component {
public:
    static void Describe(TypeInfo<Kitchen>& t) { t.Method("Ring", &Kitchen::Ring); }
    void Update() override { ++updates; }
    void OnAppPause(bool paused) override { notices.push_back(paused); }
    void OnTriggerEnter(Collider2D&) override { ++entered; }
    void Ring() { rang = true; }
    // The routine keeps a reference to done while suspended, so the flag must outlive it; the test
    // passes members of the component itself.
    Routine Wait(bool real, bool& done) {
        if (real) co_await WaitRealSeconds(0.5);
        else co_await WaitSeconds(0.5);
        done = true;
    }
    int updates = 0, entered = 0;
    bool rang = false, gameWaitDone = false, realWaitDone = false;
    std::vector<bool> notices;
};

TEST(AppPause, TheGameStandsStillWhileTheQueueDrainsAndRealTimeGoesOn) {
    // A static initialiser runs once per process, so repeating the test does not register the type
    // again.
    static bool registered = [] {
        TypeRegistry::Global().Register<Kitchen>("Kitchen");
        return true;
    }();
    (void)registered;
    test::TestWorld tw;
    ContactSystem::Install(tw.world());
    GameObject& pan = tw.Create("pan");
    auto& k = pan.AddComponent<Kitchen>();
    pan.AddComponent<BoxCollider2D>().isTrigger = true;
    GameObject& lid = tw.Create("lid");
    lid.AddComponent<BoxCollider2D>();
    lid.transform().SetPosition({5, 0, 0});
    tw.Frames(1);
    k.Invoke("Ring", 0.5f);
    k.StartRoutine(k.Wait(false, k.gameWaitDone));
    k.StartRoutine(k.Wait(true, k.realWaitDone));
    tw->tweens().Move(pan, {1, 0, 0}, 1).SetEase(Ease::Linear);
    tw.Frames(1);

    tw->SetAppPaused(true, "window");
    const double gameTime = tw->time().time, realTime = tw->time().unscaledTime;
    const int updates = k.updates;
    const Vec3 at = pan.transform().position();
    lid.transform().SetPosition(at);  // the two overlap now, but contacts wait too
    bool posted = false;
    // Joining the thread before stepping guarantees that the post is already queued when the world
    // runs.
    std::thread([&] { tw->mainThread().Post([&] { posted = true; }); }).join();
    tw.Step(2);
    EXPECT_TRUE(posted) << "the main-thread queue drains: an ad's callbacks arrive";
    EXPECT_GT(tw->time().unscaledTime, realTime + 1.9);
    EXPECT_EQ(tw->time().time, gameTime);
    EXPECT_EQ(k.updates, updates);
    EXPECT_EQ(pan.transform().position(), at) << "tweens wait";
    EXPECT_FALSE(k.rang) << "delayed calls wait";
    EXPECT_FALSE(k.gameWaitDone);
    EXPECT_FALSE(k.realWaitDone) << "no sequence steps while paused";
    EXPECT_EQ(k.entered, 0) << "contacts wait";

    // A second reason (an ad over a minimised window): the app resumes when the last one goes.
    tw->SetAppPaused(true, "ad");
    tw->SetAppPaused(false, "window");
    EXPECT_TRUE(tw->appPaused());
    tw->SetAppPaused(false, "ad");
    EXPECT_FALSE(tw->appPaused());
    // Two overlapping reasons give one pause notice and one resume notice, not one for each
    // SetAppPaused call.
    EXPECT_EQ(k.notices, (std::vector<bool>{true, false}));

    tw.Frames(1);
    EXPECT_TRUE(k.realWaitDone) << "half a real second passed long ago";
    EXPECT_FALSE(k.gameWaitDone) << "the game's half second goes on where it stopped";
    EXPECT_FALSE(k.rang);
    // With the frames run before the pause and after it, this takes game time past the half
    // second.
    tw.Step(0.5);
    EXPECT_TRUE(k.gameWaitDone);
    EXPECT_TRUE(k.rang);
    EXPECT_EQ(k.entered, 1);
    EXPECT_GT(pan.transform().position().x, at.x);
}

}  // namespace
}  // namespace ws
