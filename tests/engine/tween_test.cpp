/*
 * Runs tweens in a test world frame by frame and checks where objects land, when completion
 * actions run and what stops them. A test starts tweens through the world's Tweens, moves time on
 * with Frames or Step, then reads the transform or the shared `completed` counter. Frames are a
 * sixtieth of a second unless a length is given, so 0.5 s is 30 frames, and many checks sit on the
 * last frame before an event and on the event itself. Parameterised tests and the shake tests
 * build their own worlds; the ease curves are checked as plain functions.
 */
#include "platform/engine/tween.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/world.h"
#include "tests/support/test_world.h"

namespace ws {
namespace {

using test::TestWorld;

class TweenTest : public ::testing::Test {
protected:
    // Must stay first: `pan` and `tweens` below are references obtained from it.
    TestWorld w;
    GameObject& pan = w.Create("pan");
    Tweens& tweens = w->tweens();
    int completed = 0;
    // Every tween given this action adds to the same counter, so a test with several tweens has to
    // work out from the total which of them finished.
    std::function<void()> Count() {
        return [this] { ++completed; };
    }
    Vec3 pos() const { return pan.transform().position(); }
};

// --- timing ---

TEST_F(TweenTest, CompletesOnTheFrameThatReachesItsDuration) {
    Tween t = tweens.Move(pan, {3, 4, 0}, 0.5f).OnComplete(Count());
    // 29 frames make about 0.483 s, just short of the end.
    w.Frames(29);
    EXPECT_TRUE(t.IsActive());
    EXPECT_EQ(completed, 0);
    EXPECT_NE(pos(), Vec3(3, 4, 0));
    w.Frames(1);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(completed, 1);
    // Compared exactly: the last step has to write the target itself, not a value that has come
    // close to it.
    EXPECT_EQ(pos(), Vec3(3, 4, 0));
    w.Frames(30);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, DelayPostponesTheStartAndTheCapturedStartValue) {
    tweens.MoveX(pan, 1, 0.5f).Delay(0.2f).SetEase(Ease::Linear).OnComplete(Count());
    w.Frames(6);
    EXPECT_EQ(pos().x, 0);  // still waiting
    // Moved during the delay, to tell a start value read when the tween was created (0) from one
    // read when the delay ends (5).
    pan.transform().SetPosition({5, 0, 0});
    w.Frames(6 + 15);  // delay over at frame 12, then a quarter of a second
    EXPECT_NEAR(pos().x, 3, 1e-4);  // half way from 5, where it was when the delay ended
    // Delay and movement make 0.7 s, or 42 frames; this brings the count to 41, and the single
    // frame after it completes the tween.
    w.Frames(14);
    EXPECT_EQ(completed, 0);
    w.Frames(1);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(pos().x, 1);
}

TEST_F(TweenTest, LongFrameCarriesLeftoverIntoTheNextPlay) {
    // A frame of 0.25 s covers 2.5 plays of 0.1 s, hence 0.5. The second long frame needs only
    // 0.05 s of its time, and the surplus must neither start a fourth play nor run the action
    // twice.
    tweens.LocalMoveX(pan, 1, 0.1f).SetEase(Ease::Linear).Loops(3).OnComplete(Count());
    w.Frames(1, 0.25);  // two plays and half of the third
    EXPECT_EQ(completed, 0);
    EXPECT_NEAR(pos().x, 0.5f, 1e-4);
    w.Frames(1, 0.25);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(pos().x, 1);
}

TEST_F(TweenTest, ChainedTweenGoesOnFromWhereTheFirstEnded) {
    // Created while the first tween is completing. That x stays at 1 half way through shows the
    // new start was taken from the landing point, not from where the first tween began.
    tweens.Move(pan, {1, 0, 0}, 0.5f).OnComplete([&] {
        tweens.Move(pan, {1, 1, 0}, 0.5f).SetEase(Ease::Linear).OnComplete(Count());
    });
    w.Frames(30);
    EXPECT_EQ(pos(), Vec3(1, 0, 0));  // the new tween waits for the next frame
    w.Frames(15);
    EXPECT_EQ(pos().x, 1);
    EXPECT_NEAR(pos().y, 0.5f, 1e-4);
    w.Frames(15);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(pos(), Vec3(1, 1, 0));
}

TEST_F(TweenTest, TimeScaleZeroHoldsGameTweensButNotUnscaledOnes) {
    GameObject& lid = w.Create("lid");
    // Frames keep coming at scale zero; only game time stops, so `lid` finishes its 30 frames
    // while `pan` has not moved at all.
    w->time().timeScale = 0;
    tweens.MoveX(pan, 1, 0.5f);
    tweens.MoveX(lid, 1, 0.5f).Unscaled().OnComplete(Count());
    w.Frames(30);
    EXPECT_EQ(pos().x, 0);
    EXPECT_EQ(lid.transform().position().x, 1);
    EXPECT_EQ(completed, 1);
    w->time().timeScale = 1;
    w.Frames(30);
    EXPECT_EQ(pos().x, 1);
}

// --- loops ---

TEST_F(TweenTest, RestartLoopPlaysTheGivenNumberOfTimes) {
    // The count is the total number of plays, not of extra repeats: two plays of 30 frames end on
    // frame 60, which is 31 + 28 + 1. The action belongs to the end of the last play, not of each
    // one.
    tweens.MoveX(pan, 1, 0.5f).Loops(2).OnComplete(Count());
    w.Frames(31);
    EXPECT_LT(pos().x, 0.1f);  // just restarted
    w.Frames(28);
    EXPECT_EQ(completed, 0);
    w.Frames(1);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(pos().x, 1);
}

// Two yoyo plays go out to 1 by frame 30 and back to 0 by frame 60. Three incremental plays each
// add the same distance to where the last one ended, so `lid` reaches 3 on frame 90.
TEST_F(TweenTest, YoyoComesBackAndIncrementalGoesOn) {
    GameObject& lid = w.Create("lid");
    tweens.MoveX(pan, 1, 0.5f).Loops(2, LoopType::Yoyo);
    tweens.MoveX(lid, 1, 0.5f).Loops(3, LoopType::Incremental);
    w.Frames(30);
    EXPECT_EQ(pos().x, 1);
    w.Frames(15);
    EXPECT_GT(pos().x, 0.1f);
    EXPECT_LT(pos().x, 0.9f);
    w.Frames(15);
    EXPECT_EQ(pos().x, 0);
    w.Frames(30);
    EXPECT_FLOAT_EQ(lid.transform().position().x, 3);
}

TEST_F(TweenTest, EndlessLoopNeverCompletes) {
    Tween t = tweens.ShakePosition(pan, 0.5f, {1, 1, 0}).Loops(-1).OnComplete(Count());
    // Forty plays of 0.5 s go by without the action being run.
    w.Step(20);
    EXPECT_TRUE(t.IsActive());
    t.Kill(true);  // jumps to the end of the play, still without the action
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(pos(), Vec3(0, 0, 0));
}

// --- stopping ---

TEST_F(TweenTest, KillStopsInPlaceAndKillCompleteJumpsToTheEnd) {
    GameObject& lid = w.Create("lid");
    Tween a = tweens.MoveX(pan, 1, 0.5f).OnComplete(Count());
    // Still in its one-second delay when it is killed: Kill(true) takes it to its target and runs
    // its action even though it has not begun to move.
    Tween b = tweens.MoveX(lid, 1, 0.5f).Delay(1).OnComplete(Count());
    w.Frames(10);
    // Somewhere between start and target after 10 of 30 frames; a plain Kill has to leave the
    // object exactly there.
    const float where = pos().x;
    a.Kill();
    b.Kill(true);
    EXPECT_EQ(completed, 1);  // b's only
    EXPECT_EQ(lid.transform().position().x, 1);
    w.Frames(30);
    EXPECT_EQ(pos().x, where);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(a.IsActive());
    EXPECT_FALSE(b.IsActive());
}

TEST_F(TweenTest, KillAllOfAnObjectCompletesNothing) {
    GameObject& lid = w.Create("lid");
    tweens.MoveX(pan, 1, 0.5f).OnComplete(Count());
    tweens.Scale(pan, {2, 2, 2}, 0.5f).OnComplete(Count());
    tweens.Rotate(pan, {0, 0, 90}, 0.5f).Delay(1).OnComplete(Count());
    tweens.MoveX(lid, 1, 0.5f).OnComplete(Count());
    w.Frames(10);
    const Vec3 where = pos();
    // The result counts the tweens stopped, including the rotation still waiting in its delay.
    // That one never started, so the angles stay at zero.
    EXPECT_EQ(tweens.KillAll(pan), 3);
    w.Frames(60);
    EXPECT_EQ(pos(), where);
    EXPECT_EQ(pan.transform().localEulerAngles(), Vec3());
    EXPECT_EQ(completed, 1);  // lid's only
}

// A handle must recognise that its slot now holds another tween. Otherwise Kill(true) would finish
// `fresh` at once, and Delay(5) or Loops(-1) would keep it from completing within its 30 frames.
TEST_F(TweenTest, StaleHandleDoesNotReachTheTweenThatReusedItsSlot) {
    Tween old = tweens.MoveX(pan, 1, 0.1f);
    w.Frames(7);  // done, and its slot is back in the pool
    Tween fresh = tweens.MoveX(pan, 2, 0.5f).OnComplete(Count());
    old.Kill(true);
    old.OnComplete([] { FAIL() << "attached to a finished tween"; }).Delay(5).Loops(-1);
    EXPECT_TRUE(fresh.IsActive());
    w.Frames(30);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(pos().x, 2);
}

// --- objects going away and callbacks that change things ---

struct Fill : Component {
    // Lives inside the component, so it goes away with `pan`, while the tween's getter and setter
    // still refer to it.
    float amount = 0;
};

TEST_F(TweenTest, DestroyedObjectDropsItsTweensWithoutTouchingThem) {
    Fill& fill = pan.AddComponent<Fill>();
    Tween t = tweens.Value(pan, [&fill] { return fill.amount; }, [&fill](float v) { fill.amount = v; }, 1, 0.5f)
                  .OnComplete(Count());
    tweens.Move(pan, {1, 1, 0}, 0.5f).OnComplete(Count());
    w.Frames(10);
    w->Destroy(pan);
    w.Frames(30);  // the setter would write into freed memory
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(tweens.ActiveCount(), 0u);
    EXPECT_EQ(completed, 0);
}

// Three of the tweens end on the same frame, and the first one's action changes the others while
// that frame is still being worked through.
TEST_F(TweenTest, CompletionActionMayDestroyKillAndStartTweens) {
    GameObject& lid = w.Create("lid");
    Tween later;
    // The action captures `self` by reference and reads it only when it runs, 30 frames later, by
    // which time the handle has been assigned.
    Tween self = tweens.MoveX(pan, 1, 0.5f).OnComplete([&] {
        w->Destroy(pan);
        later.Kill();
        self.Kill(true);  // itself: already finished
        tweens.KillAll(pan);
        // Completes lid's MoveY from here, one count. It would have finished on this frame by
        // itself too, so a second count would mean it was completed twice.
        tweens.KillAll(lid, true);
        tweens.MoveX(lid, -1, 0.5f).OnComplete(Count());
        // Its action must never be counted: the object is already on its way out, so the final
        // total of 2 is made up of lid's two tweens.
        tweens.MoveX(pan, 5, 0.5f).OnComplete(Count());  // on an object going away
    });
    later = tweens.MoveY(pan, 1, 0.5f).OnComplete(Count());
    tweens.MoveY(lid, 1, 0.5f).OnComplete(Count());
    tweens.Scale(pan, {2, 2, 2}, 1).OnComplete(Count());
    w.Frames(30);
    EXPECT_EQ(completed, 1);  // lid's MoveY, completed by KillAll(lid, true)
    EXPECT_EQ(lid.transform().position().y, 1);
    w.Frames(30);
    EXPECT_EQ(completed, 2);
    EXPECT_EQ(lid.transform().position().x, -1);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, CallbacksThatGrowThePoolWhileItIsWalked) {
    float value = 0;
    // The setter starts tweens on every step and the action starts many at once: the pool
    // reallocates under both of them.
    tweens.Value(pan, [&] { return value; }, [&](float v) {
        tweens.MoveX(pan, 1, 10);
        value = v;  // reads the closure after the pool moved
    }, 1, 0.1f).OnComplete([&] {
        // These 200 tweens carry the counting action, so `completed` staying at zero shows that
        // KillAll dropped them without completing any. It also clears the ones the setter started
        // on earlier steps.
        for (int i = 0; i < 200; ++i) tweens.MoveY(pan, 1, 10).OnComplete(Count());
        tweens.KillAll(pan);
    });
    w.Frames(6);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
    EXPECT_EQ(completed, 0);
}

// The 0.1 s delay ends on frame 6, where the start is read and the first value written. The tween
// ends on frame 36, so writes fall on frames 6 to 36, which makes 31.
TEST_F(TweenTest, ValueTweensReadTheirStartOnceAndSetEveryStep) {
    int reads = 0, writes = 0;
    float fill = 0.25f;
    Color tint = Color::White();
    tweens.Value(pan, [&] { ++reads; return fill; }, [&](float v) { ++writes; fill = v; }, 1, 0.5f)
        .Delay(0.1f);
    tweens.ColorValue(pan, [&] { return tint; }, [&](Color c) { tint = c; }, {1, 0, 0, 0.5f}, 0.5f);
    w.Frames(6);
    EXPECT_EQ(reads, 1);
    w.Frames(30);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(writes, 31);  // from the end of the delay to the end
    EXPECT_EQ(fill, 1);
    EXPECT_EQ(tint, (Color{1, 0, 0, 0.5f}));
}

// --- kinds ---

struct Landing {
    // Also becomes the last part of the test's name, so each row needs a different one made of
    // letters, digits or underscores.
    const char* name;
    // Returns the tween so that the test can set the ease on it afterwards.
    std::function<Tween(Tweens&, GameObject&)> start;
    std::function<Vec3(const Transform&)> read;
    Vec3 expected;
};

class TweenLandsOnTarget : public ::testing::TestWithParam<Landing> {};

// Under a moved, scaled parent, so that local and world forms differ.
TEST_P(TweenLandsOnTarget, Exactly) {
    TestWorld w;
    GameObject& stove = w.Create("stove");
    stove.transform().SetPosition({10, 0, 0});
    stove.transform().SetLocalScale({2, 2, 1});
    GameObject& pan = w.Create("pan", &stove);
    // With the parent at x 10 and scaled by 2, this local point is (12, 2) in the world. That is
    // why MoveX to 4 expects (4, 2) and MoveY to 6 expects (12, 6): the other axis keeps its world
    // value.
    pan.transform().SetLocalPosition({1, 1, 0});
    // OutBack runs past its target before settling, so an exact landing cannot come from a curve
    // that merely creeps up to it.
    GetParam().start(w->tweens(), pan).SetEase(Ease::OutBack);
    w.Frames(30);
    EXPECT_EQ(GetParam().read(pan.transform()), GetParam().expected);
}

Vec3 WorldPos(const Transform& t) { return t.position(); }
Vec3 LocalPos(const Transform& t) { return t.localPosition(); }

INSTANTIATE_TEST_SUITE_P(
    Kinds, TweenLandsOnTarget,
    ::testing::Values(
        Landing{"Move", [](Tweens& tw, GameObject& o) { return tw.Move(o, {4, 6, 0}, 0.5f); }, WorldPos, {4, 6, 0}},
        Landing{"MoveX", [](Tweens& tw, GameObject& o) { return tw.MoveX(o, 4, 0.5f); }, WorldPos, {4, 2, 0}},
        Landing{"MoveY", [](Tweens& tw, GameObject& o) { return tw.MoveY(o, 6, 0.5f); }, WorldPos, {12, 6, 0}},
        Landing{"LocalMove", [](Tweens& tw, GameObject& o) { return tw.LocalMove(o, {3, 5, 0}, 0.5f); }, LocalPos, {3, 5, 0}},
        Landing{"LocalMoveX", [](Tweens& tw, GameObject& o) { return tw.LocalMoveX(o, 3, 0.5f); }, LocalPos, {3, 1, 0}},
        Landing{"LocalMoveY", [](Tweens& tw, GameObject& o) { return tw.LocalMoveY(o, 5, 0.5f); }, LocalPos, {1, 5, 0}},
        Landing{"Jump", [](Tweens& tw, GameObject& o) { return tw.Jump(o, {4, 6, 0}, 2, 3, 0.5f); }, WorldPos, {4, 6, 0}},
        Landing{"Scale", [](Tweens& tw, GameObject& o) { return tw.Scale(o, {3, 0.5f, 1}, 0.5f); },
                [](const Transform& tr) { return tr.localScale(); }, {3, 0.5f, 1}},
        Landing{"LocalRotate", [](Tweens& tw, GameObject& o) { return tw.LocalRotate(o, {0, 0, 135}, 0.5f); },
                [](const Transform& tr) { return tr.localEulerAngles(); }, {0, 0, 135}}),
    [](const auto& p) { return std::string(p.param.name); });

// Each tween may write only its own axis. MoveY is done after 15 frames while MoveX runs for 15
// more, and a whole position written from MoveX's start would undo y.
TEST_F(TweenTest, SingleAxisMovesOfOneObjectCombine) {
    tweens.MoveX(pan, 2, 0.5f);
    tweens.MoveY(pan, 3, 0.25f);
    w.Frames(30);
    EXPECT_EQ(pos(), Vec3(2, 3, 0));
}

struct Turn {
    float from, to, halfWay;
};

class TweenRotatesTheShortWay : public ::testing::TestWithParam<Turn> {};

TEST_P(TweenRotatesTheShortWay, OnEachAxis) {
    TestWorld w;
    GameObject& stove = w.Create("stove");
    // Turned by 30 degrees so that world and local angles differ; a tween that wrote its world
    // angle as a local one would be 30 degrees off.
    stove.transform().SetLocalEulerAngles({0, 0, 30});
    GameObject& pan = w.Create("pan", &stove);
    const Turn turn = GetParam();
    pan.transform().SetEulerAngles({0, 0, turn.from});
    w->tweens().Rotate(pan, {0, 0, turn.to}, 0.5f).SetEase(Ease::Linear);
    w.Frames(15);
    EXPECT_NEAR(pan.transform().eulerAngles().z, turn.halfWay, 1e-3);
    w.Frames(15);
    // Angles may end a full turn away from the number asked for, such as 370 for 10, so the
    // difference is compared and not the value.
    EXPECT_NEAR(DeltaAngle(pan.transform().eulerAngles().z, turn.to), 0, 1e-4);
}

// The half-way values show the direction taken and that angles are not wrapped: 350 to 10 is +20
// and passes 360, while 0 to 270 is -90 and passes -45. A pair of equal angles must not turn at
// all.
INSTANTIATE_TEST_SUITE_P(Angles, TweenRotatesTheShortWay,
                         ::testing::Values(Turn{350, 10, 360}, Turn{10, 350, 0}, Turn{0, 270, -45},
                                           Turn{-170, 170, -180}, Turn{90, 90, 90}));

TEST_F(TweenTest, JumpRisesInHopsAboveTheStraightPath) {
    // Two hops in 60 frames take 30 each, so the first peak is on frame 15, when a quarter of the
    // way along x has been covered. Frame 40 is a third into the second hop, well off the ground.
    tweens.Jump(pan, {4, 0, 0}, 1.5f, 2, 1).SetEase(Ease::Linear);
    w.Frames(15);  // top of the first hop
    EXPECT_NEAR(pos().x, 1, 1e-4);
    EXPECT_NEAR(pos().y, 1.5f, 1e-4);
    w.Frames(15);  // touching down between the hops
    EXPECT_NEAR(pos().y, 0, 1e-4);
    w.Frames(10);
    EXPECT_GT(pos().y, 0.5f);
    w.Frames(20);
    EXPECT_EQ(pos(), Vec3(4, 0, 0));
}

// Builds a new world for each call, so the seed is the only thing that differs between two paths.
// The 30 samples cover the whole 0.5 s, which makes the last one the resting position.
std::vector<Vec3> ShakePath(uint64_t seed) {
    TestWorld w(seed);
    GameObject& pan = w.Create("pan");
    pan.transform().SetLocalPosition({2, 3, 0});
    w->tweens().ShakePosition(pan, 0.5f, {1, 0.5f, 0}, 10, 90);
    std::vector<Vec3> path;
    for (int i = 0; i < 30; ++i) {
        w.Frames(1);
        path.push_back(pan.transform().localPosition());
    }
    return path;
}

TEST(TweenShake, StaysNearItsStartReturnsThereAndRepeatsWithTheSeed) {
    const std::vector<Vec3> path = ShakePath(7);
    EXPECT_EQ(path.back(), Vec3(2, 3, 0));
    float furthest = 0;
    for (const Vec3& p : path) {
        // The strength given for each axis limits the offset on that axis; the small extra allows
        // for float rounding.
        EXPECT_LE(std::abs(p.x - 2), 1 + 1e-4);
        EXPECT_LE(std::abs(p.y - 3), 0.5f + 1e-4);
        furthest = std::max(furthest, Vec3::Distance(p, {2, 3, 0}));
    }
    // Without this, a shake that never moved the object would pass the limits above.
    EXPECT_GT(furthest, 0.3f);
    EXPECT_EQ(ShakePath(7), path);
    EXPECT_NE(ShakePath(8), path);
}

// --- ease curves ---

class EaseCurve : public ::testing::TestWithParam<Ease> {};

// Compared exactly because tweens land on their targets through the value at 1. Times outside 0 to
// 1 are held to the ends, so a late step cannot carry a curve past its final value.
TEST_P(EaseCurve, StartsAtZeroAndEndsAtOne) {
    EXPECT_EQ(EaseValue(GetParam(), 0), 0);
    EXPECT_EQ(EaseValue(GetParam(), 1), 1);
    EXPECT_EQ(EaseValue(GetParam(), -0.5f), 0);
    EXPECT_EQ(EaseValue(GetParam(), 1.5f), 1);
}

// The curves are listed by hand: a new Ease is not covered until it is added here.
INSTANTIATE_TEST_SUITE_P(All, EaseCurve,
                         ::testing::Values(Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad,
                                           Ease::InCubic, Ease::OutCubic, Ease::InOutCubic,
                                           Ease::InSine, Ease::OutSine, Ease::InOutSine,
                                           Ease::InBack, Ease::OutBack, Ease::OutBounce,
                                           Ease::OutElastic));

// An In curve is behind the straight line half way and an Out curve ahead of it, while the InOut
// ones cross it at the middle. The Back and Elastic curves leave the range 0 to 1, so a setter can
// be given values beyond its start or target.
TEST(EaseCurves, ShapesAreWhereTheirNamesSay) {
    for (Ease e : {Ease::InOutQuad, Ease::InOutCubic, Ease::InOutSine})
        EXPECT_NEAR(EaseValue(e, 0.5f), 0.5f, 1e-6);
    EXPECT_LT(EaseValue(Ease::InQuad, 0.5f), 0.5f);
    EXPECT_GT(EaseValue(Ease::OutQuad, 0.5f), 0.5f);
    EXPECT_LT(EaseValue(Ease::InBack, 0.2f), 0);  // winds back first
    EXPECT_GT(EaseValue(Ease::OutBack, 0.8f), 1);  // overshoots
    EXPECT_GT(EaseValue(Ease::OutElastic, 0.2f), 1);
}

}  // namespace
}  // namespace ws
