// Delayed calls by name, timed sequences and the main-thread queue: timing and who stops what.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/tween.h"
#include "platform/engine/type_registry.h"
#include "tests/support/test_world.h"

namespace ws {
namespace {

// Each method leaves a trace in `lit`, `boiled` or `steps`, so a test can read off afterwards what
// ran, when and in which order.
class Stove : public Component {
public:
    // Invoke and CancelInvoke look methods up by these strings; a name not listed here is logged
    // as an error and nothing is scheduled.
    static void Describe(TypeInfo<Stove>& t) {
        t.Method("Light", &Stove::Light);
        t.Method("Boil", &Stove::Boil);
    }
    void Light() { lit.push_back(world().time().time); }
    void Boil() {
        ++boiled;
        if (cancelLightOnBoil) CancelInvoke("Light");
    }
    std::vector<double> lit;
    int boiled = 0;
    bool cancelLightOnBoil = false;

    // The marks show how far a run got: {0} is held in the timed wait, {0, 1} is parked for one
    // more frame, {0, 1, 2} has finished.
    Routine Sequence(double seconds, bool real) {
        steps.push_back(0);
        if (real) co_await WaitRealSeconds(seconds);
        else co_await WaitSeconds(seconds);
        steps.push_back(1);
        co_await NextFrame();
        steps.push_back(2);
    }
    // Awaiting another sequence holds this one until the inner one has returned, so 11 can only
    // follow the inner 2.
    Routine Nested() {
        steps.push_back(10);
        co_await Sequence(0.1, false);
        steps.push_back(11);
    }
    Routine StopsItself() {
        steps.push_back(20);
        co_await NextFrame();
        StopAllRoutines();
        steps.push_back(21);  // still runs: stopping takes effect when the sequence parks
        co_await NextFrame();
        steps.push_back(22);
    }
    // A "then" chain: each step goes on where the tween before it ends.
    Routine Chain(GameObject& pot) {
        co_await world().tweens().MoveX(pot, 1, 0.5f);
        then->push_back(world().time().time);
        // The delay counts as part of the wait: 0.5 s for the first tween, then 0.25 s of delay
        // and 0.25 s of movement put the second note at about 1 s.
        co_await world().tweens().MoveX(pot, 2, 0.25f).Delay(0.25f);
        then->push_back(world().time().time);
    }
    std::vector<int> steps;
    std::vector<double> thenAt;
    std::vector<double>* then = &thenAt;  // where a chain notes its steps; the test's own once the stove may go
};

// The static's initialiser runs once per process, so every fixture may call this while the type is
// registered a single time.
void RegisterOnce() {
    static bool done = [] {
        TypeRegistry::Global().Register<Stove>("Stove");
        return true;
    }();
    (void)done;
}

struct Registered {
    Registered() { RegisterOnce(); }
};

class Scheduling : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared, which is what puts registration
    // ahead of AddComponent. Moving this below `stove` would break that.
    Registered registered;  // before the component below is created
    test::TestWorld tw;
    Stove& stove = tw.Create("stove").AddComponent<Stove>();
};

// At 60 frames a second, 0.5 s is reached on frame 30; after 29 frames only about 0.483 s have
// passed. The last 60 frames show that the call does not repeat.
TEST_F(Scheduling, DelayedCallFiresOnTheFrameThatReachesItsTime) {
    stove.Invoke("Light", 0.5f);
    tw.Frames(29);
    EXPECT_TRUE(stove.lit.empty());
    tw.Frames(1);
    ASSERT_EQ(stove.lit.size(), 1u);
    EXPECT_NEAR(stove.lit[0], 0.5, 1e-6);
    tw.Frames(60);
    EXPECT_EQ(stove.lit.size(), 1u);
}

TEST_F(Scheduling, UnknownMethodIsAnErrorAndSchedulesNothing) {
    stove.Invoke("Lihgt", 0.1f);
    EXPECT_TRUE(tw.log().Contains("Stove has no method \"Lihgt\"", LogLevel::Error));
    EXPECT_EQ(tw->scheduler().pendingCalls(), 0u);
}

// Delayed calls outlast deactivation, unlike sequences, which it stops. Only destroying the object
// drops them.
TEST_F(Scheduling, DelayedCallsFireOnInactiveObjectsButNotAfterDestroy) {
    stove.Invoke("Light", 0.1f);
    stove.gameObject().SetActive(false);
    tw.Step(0.2);
    EXPECT_EQ(stove.lit.size(), 1u);

    // Taken before Destroy, because the fixture's plain reference must not be used once the
    // component is gone, while a Ref can still be tested.
    Ref<Stove> ref = &stove;
    stove.Invoke("Light", 0.1f);
    tw->Destroy(stove.gameObject());
    tw.Step(0.2);
    EXPECT_FALSE(ref);
    EXPECT_EQ(tw->scheduler().pendingCalls(), 0u);
}

// Boil runs first and cancels Light when both are already due. Collecting the due calls and
// running them without looking again would still light the stove.
TEST_F(Scheduling, CancelStopsCallsDueInTheSameFrame) {
    stove.cancelLightOnBoil = true;
    stove.Invoke("Boil", 0.1f);
    stove.Invoke("Light", 0.1f);  // due together, scheduled after Boil
    tw.Step(0.2);
    EXPECT_EQ(stove.boiled, 1);
    EXPECT_TRUE(stove.lit.empty());
    EXPECT_FALSE(stove.IsInvoking("Light"));
}

TEST_F(Scheduling, GameTimeSequenceHoldsAtTimeScaleZeroRealTimeDoesNot) {
    tw->time().timeScale = 0;
    // Runs to its timed wait at once, then holds: the following Step moves real time on, but game
    // time stands still.
    stove.StartRoutine(stove.Sequence(0.25, false));
    tw.Step(1.0);
    EXPECT_EQ(stove.steps, std::vector<int>{0});

    Stove& other = tw.Create("other").AddComponent<Stove>();
    other.StartRoutine(other.Sequence(0.25, true));
    tw.Step(0.25);
    EXPECT_EQ(other.steps, (std::vector<int>{0, 1}));
    // NextFrame counts frames, not game time, so the last step comes even with the time scale at
    // zero.
    tw.Frames(1);
    EXPECT_EQ(other.steps, (std::vector<int>{0, 1, 2}));

    // The held sequence still needs its whole 0.25 s of game time, although more than a second of
    // real time has gone by.
    tw->time().timeScale = 1;
    tw.Step(0.25);
    EXPECT_EQ(stove.steps, (std::vector<int>{0, 1}));
    tw.Frames(1);
    EXPECT_EQ(stove.steps, (std::vector<int>{0, 1, 2}));
}

TEST_F(Scheduling, SequenceRunsToItsFirstWaitAtOnceAndNestsInOrder) {
    stove.StartRoutine(stove.Nested());
    // No frame has run yet: StartRoutine itself carried both the outer and the inner body up to
    // the timed wait.
    EXPECT_EQ(stove.steps, (std::vector<int>{10, 0}));
    tw.Step(0.1);
    tw.Frames(1);
    EXPECT_EQ(stove.steps, (std::vector<int>{10, 0, 1, 2, 11}));
    EXPECT_EQ(tw->scheduler().runningRoutines(), 0u);
}

// Off and on again with no frame between, so a check made only once a frame would miss the
// deactivation.
TEST_F(Scheduling, DeactivationStopsSequencesAndTheyDoNotResume) {
    stove.StartRoutine(stove.Sequence(0.1, false));
    stove.gameObject().SetActive(false);
    stove.gameObject().SetActive(true);
    tw.Step(0.5);
    EXPECT_EQ(stove.steps, std::vector<int>{0});
    EXPECT_EQ(tw->scheduler().runningRoutines(), 0u);
}

// Calling Sequence only creates the routine; its body begins in StartRoutine. Here that refuses,
// returning 0 as the id, and not even the first mark is written.
TEST_F(Scheduling, SequenceOnInactiveObjectDoesNotStart) {
    stove.gameObject().SetActive(false);
    EXPECT_EQ(stove.StartRoutine(stove.Sequence(0.1, false)), 0u);
    EXPECT_TRUE(stove.steps.empty());
}

TEST_F(Scheduling, SequenceMayStopItself) {
    stove.StartRoutine(stove.StopsItself());
    tw.Frames(3);
    EXPECT_EQ(stove.steps, (std::vector<int>{20, 21}));
}

// Both sequences write to the same `steps`: the leading 0 is from the stopped one, everything
// after it from Nested, whose own inner Sequence must not be mistaken for `a`.
TEST_F(Scheduling, StoppingOneSequenceLeavesTheOthers) {
    RoutineId a = stove.StartRoutine(stove.Sequence(0.1, false));
    stove.StartRoutine(stove.Nested());
    stove.StopRoutine(a);
    tw.Step(0.3);
    EXPECT_EQ(stove.steps, (std::vector<int>{0, 10, 0, 1, 2, 11}));
}

TEST(MainThreadQueue, RunsPostedActionsNextFrameInOrder) {
    test::TestWorld tw;
    std::vector<int> seen;
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) tw->mainThread().Post([&seen, i] { seen.push_back(i); });
    });
    // Joined before the frame, so all 100 actions are queued by then and `seen` is filled only
    // from inside tw.Frames. Its being empty afterwards shows that Post does not run anything
    // itself.
    worker.join();
    EXPECT_TRUE(seen.empty());
    tw.Frames(1);
    ASSERT_EQ(seen.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[static_cast<size_t>(i)], i);
}

// If a drain also took what was posted during it, an action that posts itself again would keep the
// frame from ever ending.
TEST(MainThreadQueue, ActionPostedWhileDrainingWaitsForTheNextFrame) {
    test::TestWorld tw;
    int runs = 0;
    tw->mainThread().Post([&] {
        ++runs;
        tw->mainThread().Post([&] { ++runs; });
    });
    tw.Frames(1);
    EXPECT_EQ(runs, 1);
    tw.Frames(1);
    EXPECT_EQ(runs, 2);
}

}  // namespace
}  // namespace ws

namespace ws {
namespace {

// The lid's tweens note the times at which completion actions run, and the chain must match them
// exactly. A resume even one frame late would give different times.
TEST_F(Scheduling, AwaitedTweenGoesOnOnTheStepItCompletes) {
    GameObject& pot = tw.Create("pot");
    GameObject& lid = tw.Create("lid");
    // The same tweens with plain completion actions mark when "then" is due.
    std::vector<double> due;
    tw->tweens().MoveX(lid, 1, 0.5f).OnComplete([&] {
        due.push_back(tw->time().time);
        tw->tweens().MoveX(lid, 2, 0.25f).Delay(0.25f).OnComplete([&] { due.push_back(tw->time().time); });
    });
    stove.StartRoutine(stove.Chain(pot));
    tw.Step(1.5);
    ASSERT_EQ(due.size(), 2u);
    EXPECT_EQ(stove.thenAt, due);
    EXPECT_FLOAT_EQ(pot.transform().position().x, 2);
    EXPECT_EQ(tw->scheduler().runningRoutines(), 0u);
}

TEST_F(Scheduling, AChainEndsWithAKilledTweenAndWithItsOwner) {
    GameObject& pot = tw.Create("pot");
    stove.StartRoutine(stove.Chain(pot));
    tw.Frames(3);
    // Three frames in, the first tween is still moving. Killing it means the co_await never
    // returns, so neither note is made.
    tw->tweens().KillAll(pot);
    tw.Step(1);
    EXPECT_TRUE(stove.thenAt.empty());

    // Its owner going on the very frame the tween ends: nothing runs after it.
    std::vector<double> after;
    // The stove's own vector goes away with it, so the notes go to a local one that can still be
    // read at the end.
    stove.then = &after;
    // Serves as a timer only, with a getter and setter that do nothing. It lasts 0.5 s like the
    // chain's first tween and starts before it, so the stove is destroyed on the frame the chain
    // would resume.
    tw->tweens().Value(pot, [] { return 0.f; }, [](float) {}, 1, 0.5f).OnComplete([&] {
        tw->Destroy(stove.gameObject());
    });
    stove.StartRoutine(stove.Chain(pot));
    tw.Step(1);
    EXPECT_TRUE(after.empty());
    EXPECT_EQ(tw->scheduler().runningRoutines(), 0u);
}

}  // namespace
}  // namespace ws
