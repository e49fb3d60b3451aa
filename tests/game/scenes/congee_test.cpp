// The congee scene on its controller, played through the scripted pointer and the automated
// player: the steps in order, the rice cooking under the lid and the lid's tap, pot and lid
// leaving before the wok comes, the sizzles of the plates, the spoon's pause, the finished look's
// timing, and a report out of turn shifting the steps after it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/autoplay/auto_player.h"
#include "game/interaction/hint_pointer.h"
#include "game/interaction/ind_item.h"
#include "game/interaction/pouring_using_bowl.h"
#include "game/scenes/congee.h"
#include "game/state/game_manager.h"
#include "game/state/scene_catalogue.h"
#include "platform/audio/audio_service.h"
#include "platform/audio/headless_audio.h"
#include "platform/engine/game_object.h"
#include "platform/engine/physics2d/collider2d.h"
#include "platform/engine/settings.h"
#include "platform/engine/world.h"
#include "platform/render/particles.h"
#include "platform/render/sprite_renderer.h"
#include "tests/support/test_input.h"
#include "tests/support/test_world.h"

namespace ws {
namespace {

constexpr double kFrameSlack = 2.0 / 60.0 + 1e-6;

Vec2 At(const GameObject& object) {
    const Vec3 p = object.transform().position();
    return {p.x, p.y};
}

bool ColliderOn(const GameObject& object) {
    const auto* collider = object.GetComponent<Collider2D>();
    return collider && collider->enabled();
}

void ExpectAt(const GameObject& object, Vec3 where, const char* what, float within = 1e-3f) {
    const Vec3 p = object.transform().position();
    EXPECT_NEAR(p.x, where.x, within) << what;
    EXPECT_NEAR(p.y, where.y, within) << what;
}

// The hint hand shows `object` (it follows a moving one within a frame).
void ExpectHintOn(const GameObject& hint, const GameObject& object) {
    ExpectAt(hint, object.transform().position(), "the hint hand", 0.05f);
}

class CongeeTest : public ::testing::Test {
protected:
    CongeeTest() : in(tw) {
        auto device = std::make_unique<HeadlessAudio>([this] { return tw->time().unscaledTime; });
        audio = device.get();
        AudioService::Install(tw.world(), std::move(device), AudioService::DefaultClipFolder());
    }
    void SetUp() override {
        ASSERT_EQ(tw.LoadGameScene("7_Congee"), "");
        tw.Frames(1);
        dish = CongeeBoiling::instance.get();
        ASSERT_NE(dish, nullptr);
    }

    // The automated player plays until `done` holds; false if it did not within `limit` game seconds.
    template <class F>
    bool PlayUntil(F done, double limit = 150) {
        const double start = now();
        while (!done()) {
            if (now() - start > limit || player.BeforeFrame() != AutoPlayer::State::Playing) return false;
            tw.Frames(1);
        }
        return true;
    }
    // Played to the end of the rice's cooking: the lid waits for its tap.
    void PlayUntilTheLidIsArmed() {
        ASSERT_TRUE(PlayUntil([&] { return dish->steps() == 5; }));
        for (int i = 0; i < 60 && !dish->lidArmed(); ++i) tw.Frames(1);
        ASSERT_TRUE(dish->lidArmed());
    }
    double now() { return tw->time().time; }
    int Sizzles() const {
        return static_cast<int>(std::count_if(audio->played().begin(), audio->played().end(),
                                              [](const HeadlessAudio::Played& p) { return p.clip == "sizzle_hit.wav"; }));
    }
    const HintPointer& hint() const { return *dish->Indicator->GetComponent<HintPointer>(); }
    const Collider2D& lid() const { return *dish->Cap->GetComponent<Collider2D>(); }

    test::TestWorld tw;
    test::TestInput in;
    HeadlessAudio* audio = nullptr;
    AutoPlayer player{tw.world(), {.print = [](const std::string&) {}}};
    CongeeBoiling* dish = nullptr;
};

TEST_F(CongeeTest, StepsComeInTheTableOrderAndTheDishFinishesWithoutAnUnlock) {
    EXPECT_TRUE(GameManager::Instance().CongeeBool);
    std::vector<std::pair<int, int>> seen{{0, 0}};
    ASSERT_TRUE(PlayUntil([&] {
        const std::pair<int, int> step{dish->steps(), dish->placements()};
        if (step != seen.back()) seen.push_back(step);
        return dish->finalBtn->activeSelf();
    })) << player.stuckReason();
    const std::vector<std::pair<int, int>> expected{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0},
                                                    {7, 0}, {7, 1}, {7, 2}, {8, 2}, {9, 2}, {10, 2}};
    EXPECT_EQ(seen, expected);

    ExpectAt(*dish->Bowl, CongeeBoiling::kPotAway, "the rice pot");
    ExpectAt(*dish->Cap, CongeeBoiling::kPotAway, "the lid");
    ExpectAt(*dish->Spoon, {14.39f, 2.05f, 0}, "the spoon");
    for (const ObjectRef& piece : dish->VegieCollection) EXPECT_EQ(piece->transform().parent(), &dish->Bowl2->transform());
    for (const ObjectRef& piece : dish->ChickenCollection) EXPECT_EQ(piece->transform().parent(), &dish->Bowl2->transform());
    EXPECT_NEAR(dish->CompletedLayer->color.a, 1.0f, 1e-4f);
    EXPECT_TRUE(dish->CookerChild->isEmitting()) << "the pot's steam is never stopped";
    EXPECT_TRUE(dish->SmokePS2->isEmitting()) << "the wok's smoke is never stopped";
    EXPECT_FALSE(dish->SmokePs->isEmitting());
    for (const char* line : {"Beta", "here", "Log", "CompleteLook"}) EXPECT_TRUE(tw.log().Contains(line)) << line;
    for (std::string_view key : {unlock_keys::kWatchAd1, unlock_keys::kWatchAd2, unlock_keys::kWatchAd3})
        EXPECT_FALSE(tw->settings().HasKey(key)) << key;
}

TEST_F(CongeeTest, RiceCooksInTwentyTicksOfAFrameEachThenTheHintGoesToTheLid) {
    ASSERT_TRUE(PlayUntil([&] { return dish->steps() == 5; }));
    SpriteRenderer& raw = *dish->RiceUnCkLayer;
    ASSERT_NEAR(raw.color.a, 1.0f, 1e-6f);
    int ticks = 0;
    float last = raw.color.a;
    for (int frame = 0; frame < 60 && !dish->lidArmed(); ++frame) {
        EXPECT_FALSE(ColliderOn(*dish->Cap)) << "tick " << ticks;
        EXPECT_FALSE(hint().shown()) << "tick " << ticks;
        tw.Frames(1);
        if (raw.color.a == last) continue;
        ++ticks;
        EXPECT_NEAR(last - raw.color.a, 0.05f, 1e-4f) << "one tick a frame, tick " << ticks;
        EXPECT_NEAR(dish->RiceCkLayer->color.a, 0.05f * static_cast<float>(ticks), 1e-4f) << "tick " << ticks;
        last = raw.color.a;
    }
    EXPECT_EQ(ticks, 20);
    ASSERT_TRUE(dish->lidArmed());
    EXPECT_EQ(raw.color.a, 0.0f);
    EXPECT_EQ(dish->WaterLayer->color.a, 0.0f);
    EXPECT_NEAR(dish->RiceCkLayer->color.a, 1.0f, 1e-4f);
    EXPECT_TRUE(ColliderOn(*dish->Cap));
    EXPECT_TRUE(hint().shown());
    ExpectHintOn(*dish->Indicator, *dish->Cap);
    EXPECT_TRUE(dish->CookerChild->isEmitting());
}

TEST_F(CongeeTest, LidTakesOnlyAPressBeganInsideItWhileArmed) {
    ASSERT_TRUE(PlayUntil([&] { return dish->steps() == 5; }));
    // Pressed while the rice still cooks, and held until the lid is armed: that press never counts.
    in.PressAt(At(*dish->Cap));
    for (int i = 0; i < 60 && !dish->lidArmed(); ++i) in.Hold(1);
    ASSERT_TRUE(dish->lidArmed());
    in.Hold(10);
    in.Release();
    EXPECT_TRUE(dish->lidArmed());

    // Outside the lid's collider, and a press that began outside and is dragged onto it.
    const Rect r = lid().bounds();
    const Vec2 outside{r.x + r.width + 0.3f, r.y + r.height / 2};
    in.Tap(outside);
    in.PressAt(outside);
    in.DragTo(At(*dish->Cap), 6);
    in.Hold(5);
    in.Release();
    EXPECT_TRUE(dish->lidArmed());
    const Vec3 pot = dish->Bowl->transform().position();
    tw.Step(0.6);
    ExpectAt(*dish->Bowl, pot, "the pot, still on the stove");

    // Just inside its corner.
    in.PressAt({r.x + 0.05f, r.y + 0.05f});
    EXPECT_FALSE(dish->lidArmed());
    EXPECT_FALSE(hint().shown());
    in.Release();
    in.Tap(At(*dish->Cap));  // on its way: nothing more happens
    tw.Step(0.6);
    ExpectAt(*dish->Bowl, CongeeBoiling::kPotAway, "the pot, gone after the tap");
}

TEST_F(CongeeTest, PotAndLidHopAwayOnceAndTheWokComesOnlyWhenThePotHasLanded) {
    PlayUntilTheLidIsArmed();
    const Vec3 pot0 = dish->Bowl->transform().position();
    const float wokX = dish->Bowl2->transform().position().x;
    in.PressAt(At(*dish->Cap));
    const double tapped = now();
    in.Release();
    // Above the straight line from the stove to the point away: one arc, half a unit high.
    std::vector<float> rise;
    while (now() - tapped < 0.5 - kFrameSlack) {
        const Vec3 p = dish->Bowl->transform().position();
        const float along = (p.x - pot0.x) / (CongeeBoiling::kPotAway.x - pot0.x);
        rise.push_back(p.y - (pot0.y + (CongeeBoiling::kPotAway.y - pot0.y) * along));
        EXPECT_EQ(dish->Bowl2->transform().position().x, wokX) << "the wok waits for the pot, at " << now() - tapped;
        tw.Frames(1);
    }
    ASSERT_GT(rise.size(), 10u);
    const auto top = std::max_element(rise.begin(), rise.end());
    EXPECT_NEAR(*top, 0.5f, 0.02f);
    EXPECT_TRUE(std::is_sorted(rise.begin(), top + 1));
    EXPECT_TRUE(std::is_sorted(top, rise.end(), std::greater<float>()));
    tw.Step(2 * kFrameSlack);
    ExpectAt(*dish->Bowl, CongeeBoiling::kPotAway, "the pot");
    ExpectAt(*dish->Cap, CongeeBoiling::kPotAway, "the lid");
    EXPECT_TRUE(ColliderOn(*dish->Cap)) << "the lid keeps its collider";

    // The wok slides in over half a second from the pot's landing, and only then is offered.
    tw.Step(0.2);
    const float sliding = dish->Bowl2->transform().position().x;
    EXPECT_LT(sliding, wokX);
    EXPECT_GT(sliding, 4.07f);
    EXPECT_FALSE(dish->Bowl2->GetComponent<IndItem>()->AllowToDrag);
    EXPECT_FALSE(ColliderOn(*dish->ColliderToBeActive2));
    tw.Step(0.35);
    EXPECT_NEAR(dish->Bowl2->transform().position().x, 4.07f, 1e-3f);
    EXPECT_TRUE(dish->Bowl2->GetComponent<IndItem>()->AllowToDrag);
    EXPECT_TRUE(ColliderOn(*dish->ColliderToBeActive2));
    EXPECT_TRUE(hint().shown());
    ExpectHintOn(*dish->Indicator, *dish->Bowl2);
}

TEST_F(CongeeTest, TheVegetablesSizzleOnceAndEachChickenPieceOnce) {
    ASSERT_TRUE(PlayUntil([&] { return dish->placements() == 1; }));
    EXPECT_EQ(Sizzles(), 1);
    ASSERT_TRUE(PlayUntil([&] { return dish->placements() == 2; }));
    tw.Step(0.5);
    EXPECT_EQ(Sizzles(), 1 + static_cast<int>(dish->ChickenCollection.size()));
    // Laid out at their slots in the wok, the chicken turned upright and both raised over the oil.
    for (const ObjectRef& piece : dish->ChickenCollection) {
        EXPECT_NEAR(piece->transform().eulerAngles().z, 0.0f, 1e-3f);
        EXPECT_EQ(piece->GetComponent<SpriteRenderer>()->order, 4);
    }
    for (const ObjectRef& piece : dish->VegieCollection) EXPECT_EQ(piece->GetComponent<SpriteRenderer>()->order, 4);
}

TEST_F(CongeeTest, AThirdPlateMovesNothing) {
    ASSERT_TRUE(PlayUntil([&] { return dish->placements() == 2; }));
    tw.Step(3);  // the chicken plate away, the spoon in
    std::vector<Vec3> pieces;
    for (const auto* list : {&dish->VegieCollection, &dish->ChickenCollection})
        for (const ObjectRef& piece : *list) pieces.push_back(piece->transform().localPosition());
    const Vec3 vegPlate = dish->vegiePlate->transform().position();
    const Vec3 chickenPlate = dish->ChickenPlate->transform().position();
    const Vec3 spoon = dish->Spoon->transform().position();
    const int sizzles = Sizzles();
    dish->VegiesPlacement();  // as a plate drag would report a third plate
    EXPECT_EQ(dish->placements(), 3);
    tw.Step(2);
    size_t k = 0;
    for (const auto* list : {&dish->VegieCollection, &dish->ChickenCollection})
        for (const ObjectRef& piece : *list) EXPECT_EQ(piece->transform().localPosition(), pieces[k++]);
    EXPECT_EQ(dish->vegiePlate->transform().position(), vegPlate);
    EXPECT_EQ(dish->ChickenPlate->transform().position(), chickenPlate);
    EXPECT_EQ(dish->Spoon->transform().position(), spoon);
    EXPECT_EQ(Sizzles(), sizzles);
    EXPECT_EQ(dish->steps(), 7);
}

TEST_F(CongeeTest, TheSpoonRestsASecondAfterTheStirBeforeItLeaves) {
    ASSERT_TRUE(PlayUntil([&] { return dish->steps() == 8; }));
    const double stirred = now();
    const Vec3 rest = dish->Spoon->transform().position();
    while (now() - stirred < 1 - kFrameSlack) {
        ASSERT_EQ(dish->Spoon->transform().position(), rest) << "at " << now() - stirred;
        tw.Frames(1);
    }
    tw.Step(0.5 + 2 * kFrameSlack);
    ExpectAt(*dish->Spoon, {14.39f, 2.05f, 0}, "the spoon, out of the view");
    EXPECT_TRUE(ColliderOn(*dish->ColliderToBeActive));
    EXPECT_TRUE(tw.log().Contains("here"));
    // Then the boiled rice slides in, offered at once with the hand on it.
    EXPECT_TRUE(dish->BoiledRice->GetComponent<PouringUsingBowl>()->AllowToDrag);
    tw.Step(0.55);
    ExpectAt(*dish->BoiledRice, KitchenController::kPlateSpot, "the boiled rice");
    ExpectHintOn(*dish->Indicator, *dish->BoiledRice);
}

TEST_F(CongeeTest, FinalButtonComesTenAndAHalfSecondsAfterTheLastPourWithTheEndOfTheSteam) {
    ASSERT_TRUE(PlayUntil([&] { return dish->steps() == 10; }));
    const double poured = now();
    EXPECT_TRUE(dish->SmokePs->isEmitting());
    EXPECT_TRUE(tw.log().Contains("Log"));
    while (!dish->finalBtn->activeSelf() && now() - poured < 12) {
        ASSERT_TRUE(dish->SmokePs->isEmitting()) << "at " << now() - poured;
        tw.Frames(1);
    }
    EXPECT_NEAR(now() - poured, 10.5, kFrameSlack);
    EXPECT_FALSE(dish->SmokePs->isEmitting());
    EXPECT_TRUE(tw.log().Contains("CompleteLook"));
    EXPECT_NEAR(dish->CompletedLayer->color.a, 1.0f, 1e-4f);
    for (const Ref<SpriteRenderer>& layer : dish->CongeeCollectionLayer) EXPECT_EQ(layer->color.a, 0.0f) << layer->gameObject().name();
}

// The entry points as the interaction components call them: a report before the stove takes the
// stove's value, and the stove's own report then finds no step.
TEST_F(CongeeTest, AContainerPlacedBeforeTheStoveShiftsTheSteps) {
    dish->ContainerPlaced();
    EXPECT_EQ(dish->steps(), 1);
    EXPECT_TRUE(tw.log().Contains("ContainerPLaced"));
    tw.Step(0.6);  // the stove has slid in
    in.Tap(At(*dish->StoveBtn));
    tw.Step(3.2);
    EXPECT_EQ(dish->steps(), 2);
    EXPECT_TRUE(tw.log().Contains("Alpha"));
    EXPECT_FALSE(tw.log().Contains("Beta"));
    const Vec3 pot = dish->Bowl->transform().position();
    tw.Step(1);
    EXPECT_EQ(dish->Bowl->transform().position(), pot) << "the pot never slides in";
    EXPECT_FALSE(dish->Bowl->GetComponent<IndItem>()->AllowToDrag);
    EXPECT_FALSE(ColliderOn(*dish->ColliderToBeActive));
}

}  // namespace
}  // namespace ws
