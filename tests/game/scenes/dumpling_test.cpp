// The dumpling scene on its controller: the step machine played through the interaction
// components, the mincer's strand, the presses on the mincer and the wrappers, the portions and
// dumplings that only count, the unlock at the end of the steaming, and whole runs of the
// automated player both ways.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/autoplay/auto_player.h"
#include "game/audio/sound_manager.h"
#include "game/interaction/drag_component.h"
#include "game/interaction/hint_pointer.h"
#include "game/interaction/tool_drag.h"
#include "game/scenes/dumpling_scene.h"
#include "game/state/game_manager.h"
#include "game/state/scene_catalogue.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/game_object.h"
#include "platform/engine/physics2d/collider2d.h"
#include "platform/engine/services.h"
#include "platform/engine/world.h"
#include "platform/render/particles.h"
#include "platform/render/sprite_renderer.h"
#include "platform/services/analytics/recording_analytics.h"
#include "tests/support/test_input.h"
#include "tests/support/test_world.h"

namespace ws {
namespace {

Vec2 At(const GameObject& object) {
    const Vec3 p = object.transform().position();
    return {p.x, p.y};
}

bool ColliderOn(const GameObject& object) {
    const auto* collider = object.GetComponent<Collider2D>();
    return collider && collider->enabled();
}

bool Offered(const GameObject& object) {
    const auto* drag = object.GetComponent<DragComponent>();
    return drag && drag->AllowToDrag;
}

class DumplingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ProvideAnalytics(tw.world(), std::make_shared<RecordingAnalytics>());
        ASSERT_EQ(tw.LoadGameScene("6_Dumplings"), "");
        tw.Frames(1);
        dish = DumplingScene::instance.get();
        ASSERT_NE(dish, nullptr);
    }
    // The automated player plays until `done` holds; false if it did not within `limit` game seconds.
    template <class F>
    bool PlayUntil(F done, double limit = 150) {
        const double start = tw->time().time;
        while (!done()) {
            if (tw->time().time - start > limit || player.BeforeFrame() != AutoPlayer::State::Playing)
                return false;
            tw.Frames(1);
        }
        return true;
    }
    GameObject& Wrapper(int k) { return *dish->DumplingCollection[static_cast<size_t>(k)]; }
    GameObject& Portion(int k) { return *dish->QeemaPartsCollection[static_cast<size_t>(k)]; }
    GameObject& Hint() { return *dish->Indicator; }
    // The hint's point is on the object (it follows it there).
    bool HintOn(const GameObject& object) {
        const Vec3 h = Hint().transform().position(), o = object.transform().position();
        return Hint().GetComponent<HintPointer>()->shown() && std::abs(h.x - o.x) < 1e-3f &&
               std::abs(h.y - o.y) < 1e-3f;
    }
    bool Parked(Vec3 at) {
        const Vec3 h = Hint().transform().position();
        return !Hint().GetComponent<HintPointer>()->shown() && std::abs(h.x - at.x) < 1e-4f &&
               std::abs(h.y - at.y) < 1e-4f;
    }
    float StrandHeight() { return dish->Qeemacut->size().y; }

    test::TestWorld tw;
    test::TestInput in{tw};
    AutoPlayer player{tw.world(), {.print = [](const std::string&) {}}};
    DumplingScene* dish = nullptr;
};

TEST_F(DumplingTest, StepsComeInTheTableOrderAndTheDishEndsSteamedInTheBasket) {
    EXPECT_TRUE(GameManager::Instance().DumplingBool);
    std::vector<std::pair<int, int>> seen{{0, 0}};
    ASSERT_TRUE(PlayUntil([&] {
        const std::pair<int, int> now{dish->steps(), dish->placements()};
        if (now != seen.back()) seen.push_back(now);
        return dish->finalBtn->activeSelf();
    }));
    const std::vector<std::pair<int, int>> expected{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0},  {5, 0}, {5, 1},
                                                    {6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 1}, {11, 1}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(tw->settings().GetInt(unlock_keys::kWatchAd3), 1);
    EXPECT_EQ(dish->wrapperTaps(), 3);
    EXPECT_TRUE(tw.log().Contains("jazo"));
    // The dough was rolled out on the board, which left with it; the mincer went with its work done.
    EXPECT_EQ(dish->Loof->transform().parent(), &dish->CardBoard->transform());
    EXPECT_GE(dish->Loof->transform().localScale().x, 1.19f);
    EXPECT_FALSE(dish->QeemaMac->activeSelf());
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE("dumpling " + std::to_string(k));
        EXPECT_EQ(Wrapper(k).transform().parent(), &dish->ReadyBox->transform());
        EXPECT_EQ(Portion(k).transform().parent(), &Wrapper(k).transform()) << "the filling inside";
        const auto* look = Wrapper(k).GetComponent<SpriteRenderer>();
        EXPECT_EQ(look->image, dish->DumplingSprite);
        EXPECT_NEAR(look->color.g, DumplingScene::kSteamed.g, 1e-3f);
    }
    EXPECT_NEAR(dish->ReadyBox->transform().position().x, 0, 1e-3f);
    EXPECT_TRUE(dish->Smoke->isPlaying());
}

TEST_F(DumplingTest, TheUnlockIsStoredTwoSecondsIntoTheSteamingJustBeforeTheFinalButton) {
    ASSERT_TRUE(PlayUntil([&] { return dish->Smoke->isPlaying(); }));
    const double steaming = tw->time().time;
    while (!dish->finalBtn->activeSelf()) {
        ASSERT_FALSE(tw->settings().HasKey(unlock_keys::kWatchAd3))
            << "at " << tw->time().time - steaming << " s";
        tw.Frames(1);
        ASSERT_LT(tw->time().time - steaming, 3);
    }
    EXPECT_NEAR(tw->time().time - steaming, 2, test::TestWorld::kFrame + 1e-6);
    EXPECT_EQ(tw->settings().GetInt(unlock_keys::kWatchAd3), 1);
}

// Three portions: the strand grows by 0.07 a step of 0.051 s; the step that finds it at its full
// length drops the portion and starts the next from nothing. Frames of 0.017 s put each step on
// its third frame.
struct StrandCase {
    float authored;  // the strand's height when the mincer is pressed
    int firstPortionSteps;
    float tallestFirst;
};

class DumplingStrand : public DumplingTest, public ::testing::WithParamInterface<StrandCase> {};

TEST_P(DumplingStrand, EachPortionTakesItsStepsAndShrinksOneRawPiece) {
    const StrandCase c = GetParam();
    ASSERT_TRUE(PlayUntil([&] { return dish->mincerArmed(); }));
    dish->Qeemacut->SetSize({dish->Qeemacut->size().x, c.authored});
    in.Tap(At(*dish->QeemaMac));
    ASSERT_FALSE(dish->mincerArmed());
    EXPECT_EQ(SoundManager::instance->loopSource->clip, SoundManager::instance->LoopSound[0]);
    auto scale = [&](size_t piece) { return dish->RawQeemaCollection[piece]->transform().localScale().x; };
    auto shown = [&] {
        int n = 0;
        for (int k = 1; k <= 3; ++k)
            n += dish->QeemaPlate->transform().GetChild(k)->gameObject().activeSelf();
        return n;
    };

    constexpr double kFrame = DumplingScene::kStrandStepSeconds / 3;
    tw.Frames(1, kFrame);
    EXPECT_LT(scale(1), 1.0f);
    EXPECT_EQ(scale(2), 1.0f);
    std::vector<int> steps;
    int step = 0, frames = 0;
    float height = StrandHeight(), tallest = 0;
    while (steps.size() < 3 && frames++ < 3 * 3 * 60) {
        const int before = shown();
        tw.Frames(1, kFrame);
        const float now = StrandHeight();
        tallest = std::max(tallest, now);
        if (shown() > before) {
            steps.push_back(step + 1);
            EXPECT_NEAR(tallest, steps.size() == 1 ? c.tallestFirst : 2.73f, 1e-3f);
            step = 0;
            tallest = 0;
            // Piece k starts shrinking as portion k starts; piece 0 stays.
            const size_t next = steps.size() + 1;
            if (next <= 3) {
                EXPECT_LT(scale(next), 1.0f);
            }
            if (next + 1 <= 3) {
                EXPECT_EQ(scale(next + 1), 1.0f);
            }
        } else if (now > height) {
            ++step;
        }
        height = now;
    }
    EXPECT_EQ(steps, (std::vector<int>{c.firstPortionSteps, 40, 40}));
    EXPECT_FALSE(dish->Qeemacut->gameObject().activeSelf());
    EXPECT_FALSE(dish->QeemaMac->activeSelf());
    tw.Step(1.2, kFrame);
    for (size_t k = 1; k <= 3; ++k) EXPECT_EQ(scale(k), 0.0f);
    EXPECT_EQ(scale(0), 1.0f) << "piece 0 is never minced";
    EXPECT_FALSE(SoundManager::instance->loopSource->isPlaying());
    // Nothing grows any more: the sequence ended with the third portion.
    const float after = StrandHeight();
    tw.Step(1, kFrame);
    EXPECT_EQ(StrandHeight(), after);
}

// The scene's strand starts at height 0; one already part grown finishes its first portion sooner.
INSTANTIATE_TEST_SUITE_P(AuthoredHeights, DumplingStrand,
                         ::testing::Values(StrandCase{0, 40, 2.73f}, StrandCase{1.0f, 26, 2.75f}));

TEST_F(DumplingTest, TheMincerTakesOnlyTheFirstPressBegunOnItOnceArmed) {
    GameObject& mincer = *dish->QeemaMac;
    ASSERT_TRUE(PlayUntil([&] { return dish->placements() == 1; }));
    // The meat is in the hopper, but the mince plate is still to come: not armed.
    in.Tap(At(mincer));
    EXPECT_FALSE(dish->Qeemacut->gameObject().activeSelf());
    ASSERT_TRUE(PlayUntil([&] { return dish->mincerArmed(); }));
    EXPECT_TRUE(HintOn(mincer));

    // Outside its collider, and a press that began outside and is dragged onto it: still armed.
    const Rect body = mincer.GetComponent<Collider2D>()->bounds();
    const Vec2 outside{body.x - 0.5f, body.y + body.height / 2};
    in.Tap(outside);
    in.PressAt(outside);
    in.DragTo(At(mincer), 4);
    in.Release();
    EXPECT_TRUE(dish->mincerArmed());
    EXPECT_FALSE(dish->Qeemacut->gameObject().activeSelf());

    in.Tap(At(mincer));
    EXPECT_FALSE(dish->mincerArmed());
    EXPECT_TRUE(dish->Qeemacut->gameObject().activeSelf());
    EXPECT_TRUE(Parked(HintPark::kOut));
    // A second press starts no second strand: ten steps later it is ten steps long.
    in.Tap(At(mincer));
    const float start = StrandHeight();
    const double pressed = tw->time().time;
    while (tw->time().time - pressed < 10 * DumplingScene::kStrandStepSeconds - 1e-6)
        tw.Frames(1, DumplingScene::kStrandStepSeconds / 3);
    EXPECT_NEAR(StrandHeight() - start, 10 * DumplingScene::kStrandGrowth, 1e-3f);
}

// The portions on the wrappers, and the dumplings in the basket: the first two landings only
// count (and the hand goes on to what is left), the third moves the scene on.
TEST_F(DumplingTest, TheFirstTwoPortionsAndDumplingsOnlyCount) {
    for (int placed : {6, 7}) {
        ASSERT_TRUE(PlayUntil([&] { return dish->steps() == placed; }));
        const Vec3 plate = dish->QeemaPlate->transform().position();
        tw.Step(1);
        EXPECT_EQ(dish->QeemaPlate->transform().position(), plate) << "after portion " << placed - 5;
        EXPECT_FALSE(dish->wrappersArmed());
        int left = 0;
        for (int k = 0; k < 3; ++k) left += Offered(Portion(k));
        EXPECT_EQ(left, 8 - placed);
        bool pointed = false;
        for (int k = 0; k < 3; ++k) pointed |= Offered(Portion(k)) && HintOn(Portion(k));
        EXPECT_TRUE(pointed) << "the hand shows a portion still to place";
    }
    ASSERT_TRUE(PlayUntil([&] { return dish->steps() == 8; }));
    tw.Step(0.6);
    EXPECT_NEAR(dish->QeemaPlate->transform().position().x, -24.92f, 1e-3f);
    EXPECT_TRUE(dish->wrappersArmed());
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(Portion(k).transform().parent(), &Wrapper(k).transform());
        EXPECT_EQ(Portion(k).transform().localPosition(), Vec3{});
        EXPECT_TRUE(ColliderOn(Wrapper(k)));
    }
    EXPECT_TRUE(HintOn(Wrapper(0)));

    for (int placed : {9, 10}) {
        ASSERT_TRUE(PlayUntil([&] { return dish->steps() == placed; }));
        const Vec3 plate = dish->BreadPlate->transform().position();
        const Vec3 basket = dish->ReadyBox->transform().position();
        tw.Step(1);
        EXPECT_EQ(dish->BreadPlate->transform().position(), plate) << "after dumpling " << placed - 8;
        EXPECT_EQ(dish->ReadyBox->transform().position(), basket);
        EXPECT_FALSE(dish->Smoke->isPlaying());
        bool pointed = false;
        for (int k = 0; k < 3; ++k) pointed |= Offered(Wrapper(k)) && HintOn(Wrapper(k));
        EXPECT_TRUE(pointed) << "the hand shows a dumpling still to place";
    }
    ASSERT_TRUE(PlayUntil([&] { return dish->steps() == 11; }));
    tw.Step(1.1);
    EXPECT_NEAR(dish->BreadPlate->transform().position().x, 24.92f, 1e-3f);
    EXPECT_NEAR(dish->ReadyBox->transform().position().y, -2.16f, 1e-3f);
    EXPECT_TRUE(dish->Smoke->isPlaying());
}

// Every wrapper under a press is closed and counted, overlapping ones too, each once; the third
// calls the basket and is closed as well. Until the wrappers wait for taps, a tap closes nothing.
TEST_F(DumplingTest, WrapperTapsCloseEachWrapperOnceAndTheThirdCallsTheBasket) {
    ASSERT_TRUE(PlayUntil([&] { return dish->steps() == 7; }));
    in.Tap(At(Wrapper(0)));
    EXPECT_EQ(dish->wrapperTaps(), 0);
    ASSERT_TRUE(PlayUntil([&] { return dish->wrappersArmed(); }));

    // Wrapper 1 pushed over wrapper 0: one press closes both.
    Wrapper(1).transform().SetPosition(Wrapper(0).transform().position());
    in.Tap(At(Wrapper(0)));
    EXPECT_EQ(dish->wrapperTaps(), 2);
    for (int k : {0, 1}) {
        EXPECT_FALSE(ColliderOn(Wrapper(k)));
        EXPECT_EQ(Wrapper(k).GetComponent<SpriteRenderer>()->image, dish->DumplingSprite);
        EXPECT_EQ(Wrapper(k).transform().childCount(), 1) << "the open skin is gone, the filling stays";
        EXPECT_EQ(Wrapper(k).transform().GetChild(0), &Portion(k).transform());
    }
    EXPECT_TRUE(dish->wrappersArmed());
    EXPECT_TRUE(HintOn(Wrapper(2))) << "the hand goes on to the wrapper still open";
    in.Tap(At(Wrapper(0)));
    EXPECT_EQ(dish->wrapperTaps(), 2) << "a closed wrapper does not count again";

    const Vec3 basket = dish->ReadyBox->transform().position();
    in.Tap(At(Wrapper(2)));
    EXPECT_EQ(dish->wrapperTaps(), 3);
    EXPECT_FALSE(dish->wrappersArmed());
    EXPECT_EQ(Wrapper(2).GetComponent<SpriteRenderer>()->image, dish->DumplingSprite);
    EXPECT_FALSE(ColliderOn(Wrapper(2)));
    EXPECT_TRUE(Parked(HintPark::kTap));
    EXPECT_FALSE(Offered(Wrapper(0)));
    tw.Step(0.6);
    EXPECT_NE(dish->ReadyBox->transform().position(), basket);
    EXPECT_NEAR(dish->ReadyBox->transform().position().x, -3.65f, 1e-3f);
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(ColliderOn(Wrapper(k)));
        EXPECT_TRUE(Offered(Wrapper(k)));
    }
    EXPECT_TRUE(HintOn(Wrapper(0)));
    in.Tap(At(Wrapper(2)));
    EXPECT_EQ(dish->wrapperTaps(), 3);
}

// The roll takes the pin's permission while the finger is still on it: its rolling sound and
// dust stop with the roll all the same.
TEST_F(DumplingTest, ARollFinishedUnderTheFingerLeavesThePinSilent) {
    ASSERT_TRUE(PlayUntil([&] { return dish->steps() == 4; }));
    ASSERT_TRUE(PlayUntil([&] { return HintOn(*dish->Belna); }));
    GameObject& pin = *dish->Belna;
    const auto& tool = *pin.GetComponent<ToolDrag>();
    const Vec3 end = pin.transform().GetChild(0)->position();
    const Vec2 grip = At(pin);
    in.PressAt(grip);
    const Vec2 over = At(*dish->Loof) + (grip - Vec2{end.x, end.y});
    for (int pass = 0; pass < 12 && dish->steps() == 4; ++pass) {
        in.DragTo(over + Vec2{pass % 2 ? 2.0f : -2.0f, 0}, 12);
        if (pass == 0) {
            EXPECT_TRUE(tool.ToolSound->isPlaying());
        }
    }
    ASSERT_EQ(dish->steps(), 5) << "the roll finished under the finger";
    EXPECT_FALSE(tool.AllowToDrag);
    in.Hold(3);
    EXPECT_FALSE(tool.ToolSound->isPlaying());
    EXPECT_FALSE(tool.REqPArticle->isEmitting());
    in.Release();
}

// Both ways of playing, from a fresh data folder: the dish is finished and the next dish opened.
class DumplingAutoPlay : public ::testing::TestWithParam<bool> {};

TEST_P(DumplingAutoPlay, FinishesTheDishAndOpensTheNext) {
    test::TestWorld tw;
    test::TestInput in(tw);
    ProvideAnalytics(tw.world(), std::make_shared<RecordingAnalytics>());
    ASSERT_EQ(tw.LoadGameScene("6_Dumplings"), "");
    std::vector<std::string> lines;
    AutoPlayer player(tw.world(), {.dishes = 1,
                                   .followHints = GetParam(),
                                   .print = [&](const std::string& line) { lines.push_back(line); }});
    while (tw->time().time < 300 && player.BeforeFrame() == AutoPlayer::State::Playing) tw.Frames(1);
    EXPECT_EQ(player.state(), AutoPlayer::State::Finished) << player.stuckReason();
    EXPECT_EQ(player.finishedDishes(), std::vector<std::string>{"6_Dumplings"});
    EXPECT_EQ(tw->settings().GetInt(unlock_keys::kWatchAd3), 1);
}

INSTANTIATE_TEST_SUITE_P(Modes, DumplingAutoPlay, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& mode) {
                             return mode.param ? "FollowingHints" : "KnowingEverything";
                         });

}  // namespace
}  // namespace ws
