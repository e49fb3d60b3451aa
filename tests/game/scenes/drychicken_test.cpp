// Dry chili chicken on its real scene: the preparation stage first, then the marinade (the tap on
// the bowl, its endless shake and how it ends), the pan, the bowl tipped over it, the stir and the
// unlock; the fourth plate no step offers, brought by the test; and whole runs of the automated
// player both ways.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/autoplay/auto_player.h"
#include "game/audio/sound_manager.h"
#include "game/flow/rewarded_video.h"
#include "game/interaction/hint_pointer.h"
#include "game/interaction/plate_drag.h"
#include "game/interaction/step_actions.h"
#include "game/scenes/dry_chilie_chicken.h"
#include "game/scenes/vegie_scene.h"
#include "game/state/game_manager.h"
#include "game/state/scene_catalogue.h"
#include "platform/audio/audio_service.h"
#include "platform/audio/headless_audio.h"
#include "platform/engine/game_object.h"
#include "platform/engine/physics2d/box_collider2d.h"
#include "platform/engine/settings.h"
#include "platform/engine/world.h"
#include "platform/render/ui/button.h"
#include "tests/game/interaction/object_checks.h"
#include "tests/support/test_input.h"
#include "tests/support/test_world.h"

namespace ws {
namespace {

// Two frames at 60 a second, about 0.033 s, plus a hair for rounding. The tests see an event only
// at the end of a whole frame, so a moment timed from another such moment can be off by about a
// frame at either end.
constexpr double kSlack = 2.0 / 60.0 + 1e-6;

using test::At;
using test::ColliderOn;
using test::ExpectAt;

// Each test starts with the scene loaded and one frame run, with the preparation stage in front
// and no dish object yet. The tests then use PlayUntil to bring the game to the moment they care
// about and take over with their own touches.
class DryChiliChickenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The device reads its time from the test world through this callback, so sounds advance
        // with simulated frames rather than with the wall clock.
        auto audio = std::make_unique<HeadlessAudio>([this] { return tw->time().unscaledTime; });
        // The raw pointer has to be taken before the move below, which leaves `audio` empty. From
        // then on the service owns the device and the fixture only looks at it.
        device = audio.get();
        // Installed before the scene loads, so the recording device is already in place when the
        // scene's objects come up.
        AudioService::Install(tw.world(), std::move(audio), AudioService::DefaultClipFolder());
        ASSERT_EQ(tw.LoadGameScene(std::string(scenes::kDryChiliChicken)), "");
        tw.Frames(1);
    }
    // The automated player plays until `done` holds; false if it did not within `limit` game seconds.
    template <class F>
    bool PlayUntil(F done, double limit = 150) {
        // The limit counts from this call, not from the start of the test, so each of several
        // calls in a row gets its full 150 s.
        const double start = tw->time().time;
        while (!done()) {
            // The player acts before the frame that will see its input. Since `done` is tested
            // first, the frame that fulfils it is followed by no further move of the player, and a
            // condition that already holds runs no frame at all.
            if (tw->time().time - start > limit || player.BeforeFrame() != AutoPlayer::State::Playing)
                return false;
            tw.Frames(1);
        }
        in.Release();  // whatever the player was pressing, the test goes on from a lifted finger
        return true;
    }
    // Null until the preparation stage has given way to the dish, so conditions polled from the
    // start of a test have to check it before reading anything through it.
    DryChilieChicken* dish() { return DryChilieChicken::instance.get(); }
    bool DishAt(int steps, int placements) {
        return dish() && dish()->steps() == steps && dish()->placements() == placements;
    }
    // Counts every start of the clip since the fixture was set up, not just those since the last
    // call. Tests therefore compare running totals.
    int Played(const std::string& clip) const {
        int n = 0;
        for (const auto& p : device->played()) n += p.clip == clip;
        return n;
    }
    bool LoopPlaying() { return SoundManager::instance->loopSource->isPlaying(); }
    double now() { return tw->time().time; }
    // Goes through dish() unchecked, as Hint() does, so both may be used only once the dish
    // exists.
    GameObject& Bowl() { return *dish()->SoyaBowl; }
    GameObject& Hint() { return *dish()->Indicator; }

    // Members are built in this order and destroyed in reverse. The world comes first because the
    // input and the player are both constructed from it.
    test::TestWorld tw;
    test::TestInput in{tw};
    HeadlessAudio* device = nullptr;
    AutoPlayer player{tw.world(), {.print = [](const std::string&) {}}};
};

TEST_F(DryChiliChickenTest, TheChickenIsPreparedFirstAndTheDishThenRunsItsStepsInOrderToTheUnlock) {
    EXPECT_TRUE(GameManager::Instance().DryChicken);
    ASSERT_NE(vegieScene::Instance.get(), nullptr);
    EXPECT_TRUE(vegieScene::Instance->cleansChicken());
    EXPECT_EQ(dish(), nullptr) << "the dish waits under the stage";

    // Each distinct pair of steps and placements, in the order it appeared. A pair is added only
    // when it differs from the last one, so the many frames in between leave no trace.
    std::vector<std::pair<int, int>> seen;
    std::vector<int> sizzles;  // clip 3 plays, as each plate is emptied
    ASSERT_TRUE(PlayUntil([&] {
        if (!dish()) return false;
        const std::pair<int, int> now{dish()->steps(), dish()->placements()};
        if (seen.empty() || now != seen.back()) {
            // Reads the running total in the frame a plate is counted. The placements 1, 2 and 3
            // should find 0, 1 and 2 sizzles, which shows that the first plate made none.
            if (!seen.empty() && now.second != seen.back().second)
                sizzles.push_back(Played("sizzle_hit.wav"));
            seen.push_back(now);
        }
        return dish()->finalBtn->activeSelf();
    }));
    // Neighbouring pairs differ by one in a single counter. A step and a placement falling in the
    // same frame would skip a pair and fail the comparison, as would any change of order.
    const std::vector<std::pair<int, int>> expected{{0, 0}, {1, 0}, {1, 1}, {2, 1}, {3, 1},
                                                    {4, 1}, {4, 2}, {4, 3}, {5, 3}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(sizzles, (std::vector<int>{0, 1, 2}))
        << "none for the marinade, one for the vegetables, one for the chicken";
    EXPECT_EQ(Played("mash_loop.wav"), 1) << "the shake's loop";
    for (const char* line : {"ContainerPLaced", "Alpha", "Beta", "jazo"})
        EXPECT_TRUE(tw.log().Contains(line)) << line;
    // Everything went where it goes.
    for (const ObjectRef& piece : dish()->ChickenCollection)
        EXPECT_EQ(piece->transform().parent(), &dish()->Bowl->transform());
    for (const ObjectRef& piece : dish()->VegieCollection) EXPECT_FALSE(piece->activeSelf());
    EXPECT_TRUE(dish()->chiliLayer1->activeSelf());
    EXPECT_GE(dish()->CookedLayer->color.a, 1) << "stirred in";
    EXPECT_TRUE(dish()->smokers->isPlaying());
    EXPECT_EQ(tw->settings().GetInt(unlock_keys::kWatchAd3), 1);

    // The dish selection then shows the tomato soup open.
    ASSERT_EQ(tw.LoadGameScene("1_DishSelect"), "");
    tw.Frames(2);
    const RewardedVideo* locks = nullptr;
    // The visit cannot be stopped early, so the guard keeps the first match and lets the rest
    // pass.
    tw->ForEachComponent([&](Component& c) {
        if (!locks) locks = dynamic_cast<const RewardedVideo*>(&c);
    });
    ASSERT_NE(locks, nullptr);
    const GameObject* lock = nullptr;
    // The lock is found by its object's name, which is the same string as the settings key it
    // stands for.
    for (const auto& button : locks->rewardedBtn)
        if (button->gameObject().name() == unlock_keys::kWatchAd3) lock = &button->gameObject();
    ASSERT_NE(lock, nullptr);
    EXPECT_FALSE(lock->activeSelf());
    // Stays 0 if the button has no such call, so a missing handler fails the check below just as a
    // wrong dish number does.
    int dishNumber = 0;
    const auto* soup = lock->transform().parent()->gameObject().GetComponent<ui::Button>();
    ASSERT_NE(soup, nullptr);
    EXPECT_TRUE(soup->enabled());
    for (const auto& call : soup->onClick)
        if (call.method == "ForSelectionScene") dishNumber = call.intArg;
    EXPECT_EQ(dishNumber, 8);
}

TEST_F(DryChiliChickenTest, TheMarinadeTakesOnlyAPressBegunInsideTheBowlOnceThePlateHasLeft) {
    ASSERT_TRUE(PlayUntil([&] { return DishAt(1, 1); }));
    // Short enough to land between the placement and the arming, which the next assertion
    // confirms. The tap that follows must be ignored, not remembered for later.
    tw.Step(0.6);  // the chicken is in; the plate is on its way out
    ASSERT_FALSE(dish()->marinadeArmed());
    in.Tap(At(Bowl()));
    EXPECT_FALSE(LoopPlaying());
    // The wait is capped at 2 s of game time, so a marinade that never arms ends in a failed
    // assertion instead of an endless loop.
    const double waited = now();
    while (!dish()->marinadeArmed() && now() - waited < 2) tw.Frames(1);
    ASSERT_TRUE(dish()->marinadeArmed());
    ExpectAt(dish()->ChickenPlate->transform().position(), KitchenController::kPlateAway,
             "the plate has left");
    ExpectAt(Hint().transform().position(), Bowl().transform().position(), "the hand on the bowl");

    // Far enough above the bowl's centre to miss its collider. It serves first for a plain tap,
    // then for a press that begins outside, slides onto the bowl and stays there.
    const Vec2 outside = At(Bowl()) + Vec2{0, 1.6f};
    in.Tap(outside);
    in.PressAt(outside);
    in.DragTo(At(Bowl()), 4);
    in.Hold(5);
    in.Release();
    EXPECT_TRUE(dish()->marinadeArmed()) << "only the frame a press begins counts";
    EXPECT_FALSE(LoopPlaying());

    // Off centre but still inside, so the whole bowl takes the press and not just its middle. The
    // press itself disarms the marinade, turns the collider off and starts the loop, before the
    // finger is lifted.
    in.PressAt(At(Bowl()) + Vec2{0.8f, -0.3f});
    EXPECT_FALSE(dish()->marinadeArmed());
    EXPECT_FALSE(ColliderOn(Bowl()));
    EXPECT_TRUE(LoopPlaying());
    EXPECT_EQ(Played("mash_loop.wav"), 1);
    ExpectAt(Hint().transform().position(), HintPark::kTap, "the hand parked");
    EXPECT_FALSE(Hint().GetComponent<HintPointer>()->shown());
    // Lifting the finger must not count as a second start, so the total stays at 1.
    in.Release();
    EXPECT_EQ(Played("mash_loop.wav"), 1);
}

TEST_F(DryChiliChickenTest, TheShakeEndsAtFourPointTwoSecondsAndTheBowlLeavesFromWhereItWas) {
    ASSERT_TRUE(PlayUntil([&] { return dish() && dish()->marinadeArmed(); }));
    tw.Step(0.2);
    in.PressAt(At(Bowl()));
    // Read after the press has taken effect, so the times below count from the start of the shake.
    const double tapped = now();
    in.Release();
    // Frames that do not divide the shake's 0.2 s, so that its end finds the bowl off its place.
    constexpr double kFrame = 1.0 / 64;
    const Vec3 rest{-2.06f, -3, 0};
    float farthest = 0;
    // Stops just short of the 4 s mark. The step of 0.05 s plus slack further down then lands at
    // roughly 4.03 to 4.05 s, past full colour but well before the end at 4.2 s.
    while (now() - tapped < 3.95) {
        tw.Frames(1, kFrame);
        const Vec3 p = Bowl().transform().position();
        farthest = std::max(farthest, std::hypot(p.x - rest.x, p.y - rest.y));
    }
    EXPECT_GT(farthest, 0.05f) << "it shakes";
    const SpriteRenderer& piece = *dish()->ChickenCollection.front()->GetComponent<SpriteRenderer>();
    tw.Step(0.05 + kSlack, kFrame);
    EXPECT_EQ(piece.color, DryChilieChicken::kMarinated) << "fully, at 4 s";
    EXPECT_TRUE(LoopPlaying());

    Vec3 left;
    // The position is saved before each frame, so when the repeating call is gone `left` holds the
    // bowl's place just before the frame that ended the shake.
    while (dish()->IsInvoking("ColorChanged")) {
        left = Bowl().transform().position();
        tw.Frames(1, kFrame);
    }
    EXPECT_NEAR(now() - tapped, 4.2, kSlack);
    EXPECT_FALSE(LoopPlaying());
    EXPECT_GT(std::hypot(left.x - rest.x, left.y - rest.y), 1e-3f) << "the shake had the bowl off its place";
    // The first step of the move lies on the straight way from there out to (12.06, -3).
    const Vec3 away{12.06f, -3, 0};
    const Vec3 step = Bowl().transform().position();
    // The cross product is zero when `left`, `step` and `away` lie on one line. With the bowl left
    // at (-2.06, -2.9), a first step to (-1, -3), on the way from its resting place, would give
    // about 1.3 and fail.
    const float cross = (step.x - left.x) * (away.y - left.y) - (step.y - left.y) * (away.x - left.x);
    EXPECT_NEAR(cross, 0, 1e-3f) << "the bowl goes from where the shake left it, not from where it stood";
    tw.Step(0.55, kFrame);
    ExpectAt(Bowl().transform().position(), away, "out of view");
    // A further second at rest, then an exact comparison: a shake still running would move the
    // bowl off this spot.
    tw.Step(1);
    EXPECT_EQ(Bowl().transform().position(), away) << "nothing shakes it any more";
    ExpectAt(dish()->Stove->transform().position(), {-2.06f, -3, 0}, "the stove in");
    EXPECT_TRUE(ColliderOn(*dish()->StoveBtn));
    ExpectAt(Hint().transform().position(), dish()->StoveBtn->transform().position(),
             "the hand on the switch");
}

TEST_F(DryChiliChickenTest, TheBowlComesBackSmallerAndTipsOverThePanAtOneHundredAndSixDegrees) {
    // Two placements alone are not enough, since the bowl may still be on its way back. Waiting
    // for AllowToDrag catches it in place, before the player has had a turn to pick it up.
    ASSERT_TRUE(PlayUntil([&] {
        return dish() && dish()->placements() == 2 && Bowl().GetComponent<PlateDrag>()->AllowToDrag;
    }));
    EXPECT_EQ(Bowl().transform().localScale(), DryChilieChicken::kBowlOverPanScale);
    EXPECT_EQ(Bowl().GetComponent<PlateDrag>()->RotationAsNeeded, (Vec3{0, 0, 106}));
    ExpectAt(Bowl().transform().position(), {3.68f, -3, 0}, "by the pan");
    EXPECT_TRUE(ColliderOn(Bowl()));
    ExpectAt(Hint().transform().position(), Bowl().transform().position(), "the hand on the bowl");
    EXPECT_TRUE(dish()->chiliLayer1->activeSelf());
    for (const ObjectRef& piece : dish()->VegieCollection) EXPECT_FALSE(piece->activeSelf());

    ASSERT_TRUE(PlayUntil([&] { return dish()->placements() == 3; }));
    // Read in the very frame the placement is counted, so the bowl must be fully tipped by then.
    EXPECT_NEAR(Bowl().transform().eulerAngles().z, 106, 1e-2);
}

TEST_F(DryChiliChickenTest, TheFinalButtonTheUnlockAndTheHiddenHandComeTogetherASecondAndAHalfAfterTheStir) {
    ASSERT_TRUE(PlayUntil([&] { return dish() && dish()->steps() == 5; }));
    const double stirred = now();
    while (!dish()->finalBtn->activeSelf() && now() - stirred < 3) {
        // Checked in every frame before the button shows, so an unlock or a hidden hand that came
        // early would fail here with its time. The checks after the loop then show that both have
        // happened by the frame the button appears.
        ASSERT_NE(tw->settings().GetInt(unlock_keys::kWatchAd3), 1) << "at " << now() - stirred;
        ASSERT_TRUE(Hint().activeSelf()) << "at " << now() - stirred;
        tw.Frames(1);
    }
    EXPECT_NEAR(now() - stirred, 1.5, kSlack);
    EXPECT_TRUE(dish()->finalBtn->activeSelf());
    EXPECT_EQ(tw->settings().GetInt(unlock_keys::kWatchAd3), 1);
    EXPECT_FALSE(Hint().activeSelf());
    ExpectAt(dish()->Spoon->transform().position(), {14.39f, 2.05f, 0}, "the spoon out of view");
}

// No step offers a fourth plate; one that scene data might add serves the dish into its bowl.
TEST_F(DryChiliChickenTest, AFourthPlateServesTheDishIntoTheServingBowl) {
    ASSERT_TRUE(PlayUntil([&] { return dish() && dish()->finalBtn->activeSelf(); }));
    GameObject& extra = tw.Create("ExtraPlate", &dish()->gameObject());
    extra.transform().SetPosition({2, -3.8f, 0});
    auto& box = extra.AddComponent<BoxCollider2D>();
    box.size = {1.2f, 0.8f};
    box.isTrigger = true;
    auto& plate = extra.AddComponent<PlateDrag>();
    plate.otherGameObject = dish()->ColliderToBeActive;
    plate.Indication = dish()->Indicator;
    plate.PositionToMoveObjectSecond = {-0.6f, -0.8f, 0};
    plate.AllowToDrag = true;
    // The target is switched on by hand, because no step of the dish does it for this plate.
    SetColliderEnabled(dish()->ColliderToBeActive.get(), true);
    tw.Frames(1);

    // Has to match the position given to the plate above, or the press would miss it.
    in.PressAt({2, -3.8f});
    in.DragTo(At(*dish()->ColliderToBeActive), 14);
    in.Hold(3);
    in.Release();
    const double waited = now();
    while (dish()->placements() < 4 && now() - waited < 2) tw.Frames(1);
    ASSERT_EQ(dish()->placements(), 4);
    SpriteRenderer& served = *dish()->CookedLayer;
    EXPECT_EQ(served.transform().parent(), &dish()->CompleteBowl->transform());
    // The checks follow the serving in time: the drawing order by 0.25 s, the place and size in
    // the bowl by 0.45 s, and the exchange of pan and serving bowl by about 2 s after the
    // placement was seen.
    tw.Step(0.25);
    EXPECT_EQ(served.order, 4);
    tw.Step(0.2);
    // Compared in local coordinates because the layer now hangs under the serving bowl, which
    // itself moves into view.
    ExpectAt(served.transform().localPosition(), {-0.53f, 0.82f, 0}, "in the serving bowl");
    EXPECT_EQ(served.transform().localScale(), (Vec3{1, 1, 1}));
    tw.Step(1.6);
    ExpectAt(dish()->Bowl->transform().position(), KitchenController::kPlateAway, "the pan sent away");
    ExpectAt(dish()->CompleteBowl->transform().position(), {-2.06f, -3, 0}, "the serving bowl in");
    EXPECT_EQ(dish()->steps(), 5) << "a plate counts on its own counter";
}

// Both ways of playing finish the dish from the scene on its own.
class DryChiliChickenAutoPlay : public ::testing::TestWithParam<bool> {};

// Builds its own world instead of using the fixture, so each mode runs from a fresh scene with no
// other test's state. The parameter decides whether the player follows the hints.
TEST_P(DryChiliChickenAutoPlay, FinishesTheDishAndOpensTheNextLock) {
    test::TestWorld tw;
    test::TestInput in(tw);
    ASSERT_EQ(tw.LoadGameScene(std::string(scenes::kDryChiliChicken)), "");
    std::vector<std::string> lines;
    AutoPlayer player(tw.world(), {.dishes = 1,
                                   .followHints = GetParam(),
                                   .print = [&](const std::string& line) { lines.push_back(line); }});
    while (tw->time().time < 300 && player.BeforeFrame() == AutoPlayer::State::Playing) tw.Frames(1);
    // The loop also ends on the 300 s limit or when the player gets stuck, so the state is what
    // tells a finished run from those, and the reason is printed with the failure.
    ASSERT_EQ(player.state(), AutoPlayer::State::Finished) << player.stuckReason();
    ASSERT_EQ(lines.size(), 1u);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test that leaves the finishing time after "at" open.
    EXPECT_EQ(lines[0].rfind("autoplay: finished 5_DryChilieChicken at ", 0), 0u) << lines[0];
    EXPECT_EQ(tw->settings().GetInt(unlock_keys::kWatchAd3), 1);
}

INSTANTIATE_TEST_SUITE_P(Modes, DryChiliChickenAutoPlay, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& mode) {
                             // The suffix becomes part of the test's name, so it must be unique
                             // and hold only letters, digits or underscores.
                             return mode.param ? "FollowingHints" : "KnowingEverything";
                         });

}  // namespace
}  // namespace ws
