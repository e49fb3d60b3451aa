// Noodle stir-fry on its real scene: the carrot, cabbage and onion prepared first, then the dish's
// steps in play order (the sauces second, third, first), the blanching that the water's fade ends,
// the plate and bowl taken while still sliding in, the sauce spoon that must not set off the
// noodles' stir, the unlock that comes with the final button; and whole runs of the automated
// player both ways, from the dish selection and back to it.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/autoplay/auto_player.h"
#include "game/audio/sound_manager.h"
#include "game/interaction/drag_component.h"
#include "game/interaction/hint_pointer.h"
#include "game/interaction/ind_item.h"
#include "game/interaction/plate_drag.h"
#include "game/interaction/spoon_drag.h"
#include "game/scenes/noodle_stir_fry.h"
#include "game/scenes/vegie_scene.h"
#include "game/state/game_manager.h"
#include "game/state/scene_catalogue.h"
#include "platform/audio/audio_service.h"
#include "platform/audio/headless_audio.h"
#include "platform/engine/game_object.h"
#include "platform/engine/settings.h"
#include "platform/engine/world.h"
#include "platform/render/ui/button.h"
#include "tests/game/interaction/object_checks.h"
#include "tests/support/test_input.h"
#include "tests/support/test_world.h"

namespace ws {
namespace {

constexpr double kSlack = 2.0 / 60.0 + 1e-6;
constexpr const char* kScene = "4_NoodleStirFry";

using test::At;
using test::ColliderOn;
using test::ExpectAt;

// What a player could pick up right now: offered, shown and with its collider on.
bool Takeable(const DragComponent& drag) {
    return drag.AllowToDrag && drag.IsActiveAndEnabled() && ColliderOn(drag.gameObject());
}

// The scene with sound, the scripted pointer and the all-knowing player.
struct Kitchen {
    Kitchen() {
        auto audio = std::make_unique<HeadlessAudio>([this] { return tw->time().unscaledTime; });
        device = audio.get();
        AudioService::Install(tw.world(), std::move(audio), AudioService::DefaultClipFolder());
        loadError = tw.LoadGameScene(kScene);
        tw.Frames(1);
    }
    // The automated player plays until `done` holds; false if it did not within `limit` game seconds.
    template <class F>
    bool PlayUntil(F done, double limit = 150) {
        const double start = now();
        while (!done()) {
            if (now() - start > limit || player.BeforeFrame() != AutoPlayer::State::Playing) return false;
            tw.Frames(1);
        }
        in.Release();  // whatever the player was pressing, the test goes on from a lifted finger
        return true;
    }
    // Waits for `done` without the player; the time it took, or a negative number.
    template <class F>
    double WaitFor(F done, double limit) {
        const double start = now();
        while (!done()) {
            if (now() - start > limit) return -1;
            tw.Frames(1);
        }
        return now() - start;
    }
    Chowin1* dish() { return Chowin1::instance.get(); }
    int Played(const std::string& clip) const {
        int n = 0;
        for (const auto& p : device->played()) n += p.clip == clip;
        return n;
    }
    bool LoopPlaying() { return SoundManager::instance->loopSource->isPlaying(); }
    double now() { return tw->time().time; }
    GameObject& DropZone() { return *dish()->ColliderToBeActive; }
    bool Granted(const GameObject& o) { return o.GetComponent<DragComponent>()->AllowToDrag; }

    test::TestWorld tw;
    test::TestInput in{tw};
    HeadlessAudio* device = nullptr;
    AutoPlayer player{tw.world(), {.print = [](const std::string&) {}}};
    std::string loadError;
};

class NoodleStirFryTest : public ::testing::Test, protected Kitchen {
protected:
    void SetUp() override { ASSERT_EQ(loadError, ""); }
};

TEST_F(NoodleStirFryTest, TheVegetablesArePreparedThenTheDishRunsItsStepsInOrderToTheUnlock) {
    ASSERT_NE(vegieScene::Instance.get(), nullptr);
    EXPECT_FALSE(vegieScene::Instance->cleansChicken()) << "the tray brings the vegetables";
    EXPECT_EQ(dish(), nullptr) << "the dish waits under the stage";

    std::vector<std::pair<int, int>> seen;
    std::vector<std::string> offered;  // each object a player could take, as it becomes takeable
    std::vector<uint32_t> takeable;
    ASSERT_TRUE(PlayUntil([&] {
        std::vector<uint32_t> nowTakeable;
        tw->ForEachComponent([&](Component& c) {
            const auto* drag = dynamic_cast<const DragComponent*>(&c);
            if (!drag || !Takeable(*drag)) return;
            const uint32_t slot = c.gameObject().slot().index;
            nowTakeable.push_back(slot);
            if (std::find(takeable.begin(), takeable.end(), slot) == takeable.end())
                offered.push_back(c.gameObject().name());
        });
        takeable = std::move(nowTakeable);
        if (!dish()) return false;
        const std::pair<int, int> counters{dish()->steps(), dish()->placements()};
        if (seen.empty() || counters != seen.back()) seen.push_back(counters);
        return dish()->finalBtn->activeSelf();
    }));
    EXPECT_TRUE(GameManager::Instance().Chowin1Bool);
    const std::vector<std::string> expectedOffers{
        "Carrot",  "Knife", "CarrotOnBoard", "Cabbage", "Knife",   "CabbageOnBoard", "Onion",  "Knife",
        "OnionOnBoard", "Bowl", "Jug", "Plate", "oil", "Suauce2", "Suauce3", "Suauce1", "Spoon", "VermicelBowl",
        "spoon2"};
    EXPECT_EQ(offered, expectedOffers) << "the sauces come second, third, first; not in field order";
    const std::vector<std::pair<int, int>> expectedSteps{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {4, 1},
                                                         {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}, {9, 2}};
    EXPECT_EQ(seen, expectedSteps);
    EXPECT_EQ(tw->settings().GetInt(unlock_keys::kWatchAd1), 1);
    for (const char* line : {"ContainerPLaced", "Alpha", "Beta", "VegiesCompleted"})
        EXPECT_TRUE(tw.log().Contains(line)) << line;

    // Everything went where it goes, and what leaves ends out of view.
    for (const ObjectRef& piece : dish()->VegieCollections) {
        EXPECT_EQ(piece->transform().parent(), &dish()->Bowl->transform());
        EXPECT_EQ(piece->GetComponent<SpriteRenderer>()->color, Chowin1::kBlanched);
    }
    EXPECT_EQ(dish()->vermicel->transform().parent(), &dish()->Bowl->transform());
    EXPECT_FALSE(dish()->vermicel->gameObject().activeSelf());
    EXPECT_EQ(dish()->Noodle->color.a, 0);
    EXPECT_EQ(dish()->NoodleBreadlayer->color, Color::White());
    ExpectAt(dish()->Plate->transform().position(), KitchenController::kPlateAway, "the vegetable plate");
    ExpectAt(dish()->VermicelBowl->transform().position(), KitchenController::kPlateAway, "the noodle bowl");
    ExpectAt(dish()->Spoon->transform().position(), Chowin1::kSpoonAway, "the sauce spoon");
    ExpectAt(dish()->spoon2->transform().position(), Chowin1::kNoodleSpoonAway, "the noodle spoon");
    EXPECT_TRUE(dish()->spoon2->activeSelf());
    EXPECT_FALSE(dish()->Spoon3->activeSelf());
    EXPECT_TRUE(dish()->Pars->isPlaying()) << "the pan smokes from the oil on";
    EXPECT_EQ(Played("boil_loop.wav"), 1) << "the blanching";
    EXPECT_EQ(Played("fry_loop.wav"), 1) << "the noodles' stir";
    EXPECT_EQ(Played("sizzle_hit.wav"), 2) << "as the sauce spoon comes and as the noodles' stir starts";
    EXPECT_EQ(Played("splash.wav"), 1) << "the vegetables into the water";
    EXPECT_FALSE(LoopPlaying());
}

// The water going down is what ends the blanching; the vegetables darken beside it and their fade
// ends nothing.
TEST(NoodleStirFryBlanching, EndsWithTheWaterFadeFiveSecondsAfterThePlateStartsLeaving) {
    enum class Stop { Nothing, VegetableTint, WaterFade };
    for (const Stop stop : {Stop::Nothing, Stop::VegetableTint, Stop::WaterFade}) {
        SCOPED_TRACE(static_cast<int>(stop));
        Kitchen k;
        ASSERT_EQ(k.loadError, "");
        ASSERT_TRUE(k.PlayUntil([&] { return k.dish() && k.dish()->placements() == 1; }));
        Chowin1& d = *k.dish();
        GameObject& plate = *d.Plate;
        const Vec3 rested = plate.transform().position();
        ASSERT_GT(k.WaitFor([&] { return plate.transform().position() != rested; }, 1), 0);
        const double leaving = k.now();
        EXPECT_EQ(d.steps(), 3);

        k.tw.Step(0.95);
        EXPECT_FALSE(k.LoopPlaying()) << "not while the plate leaves";
        k.tw.Step(0.1);
        EXPECT_TRUE(k.LoopPlaying());
        EXPECT_EQ(SoundManager::instance->loopSource->clip, "boil_loop.wav");
        k.tw.Step(1);
        if (stop == Stop::VegetableTint)
            for (const ObjectRef& piece : d.VegieCollections) k.tw->tweens().KillAll(*piece);
        if (stop == Stop::WaterFade) k.tw->tweens().KillAll(d.WaterLayer->gameObject());

        k.WaitFor([&] { return d.steps() != 3; }, 6);
        if (stop == Stop::WaterFade) {
            EXPECT_EQ(d.steps(), 3) << "without the water's fade the blanching never ends";
            continue;
        }
        EXPECT_EQ(d.steps(), 4);
        EXPECT_NEAR(k.now() - leaving, 5, kSlack);
        EXPECT_EQ(d.WaterLayer->color, Chowin1::kWaterDrained);
        EXPECT_FALSE(k.LoopPlaying());
        const Color tint = d.VegieCollections.front()->GetComponent<SpriteRenderer>()->color;
        if (stop == Stop::Nothing) EXPECT_EQ(tint, Chowin1::kBlanched) << "the tint ends with the water";
        else EXPECT_NE(tint, Chowin1::kBlanched) << "stopped half way, and the blanching ended all the same";
    }
}

// Offered as the slide starts: a press on the plate, or the bowl, while it still slides in takes it.
TEST_F(NoodleStirFryTest, ThePlateAndTheBowlAreTakenWhileStillSlidingIn) {
    const struct {
        ObjectRef Chowin1::*what;
        int placementsBefore;
    } cases[] = {{&Chowin1::Plate, 0}, {&Chowin1::VermicelBowl, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.placementsBefore);
        ASSERT_TRUE(PlayUntil([&] {
            return dish() && dish()->placements() == c.placementsBefore && Granted(*(dish()->*c.what));
        }));
        GameObject& plate = *(dish()->*c.what);
        ASSERT_GT(plate.transform().position().x, KitchenController::kPlateSpot.x + 1) << "still well out";
        EXPECT_TRUE(dish()->Indicator->GetComponent<HintPointer>()->shown()) << "the hand on it";
        EXPECT_TRUE(ColliderOn(DropZone()));
        // The slide goes on under the finger; once it ends, the plate follows it.
        in.PressAt(At(plate));
        in.DragTo(At(DropZone()), 45);
        in.Hold(3);
        in.Release();
        EXPECT_GT(WaitFor([&] { return dish()->placements() == c.placementsBefore + 1; }, 2), 0);
    }
}

// The sauce spoon's working end is a dipper like the noodle spoon's. Kept away from the drop zone,
// it stirs the sauce and nothing else; the pan under the sauce layer takes its presses until then.
TEST_F(NoodleStirFryTest, TheSauceSpoonStirsTheSauceAndCannotStartTheNoodlesStir) {
    GameObject* sauce = nullptr;
    ASSERT_TRUE(PlayUntil([&] {
        return dish() && dish()->Bowl->GetComponent<DragComponent>()->AllowToDrag;
    }));
    sauce = dish()->Spoon->GetComponent<SpoonDrag>()->otherGameObject.get();
    ASSERT_NE(sauce, nullptr);
    EXPECT_FALSE(ColliderOn(*sauce)) << "nothing to stir yet";
    // The pan picked up by its inside, in the middle of where the sauce layer's collider lies.
    const Vec2 inside = At(*dish()->Bowl) + Vec2{-0.54f, 0.45f};
    in.PressAt(inside);
    in.DragTo(At(*dish()->Bowl->GetComponent<IndItem>()->otherGameObject) + Vec2{-0.54f, 0.45f}, 20);
    in.Hold(3);
    in.Release();
    EXPECT_GT(WaitFor([&] { return dish()->steps() == 2; }, 2), 0) << "the pan is on the stove";

    ASSERT_TRUE(PlayUntil([&] { return dish()->steps() == 8 && Granted(*dish()->Spoon); }));
    EXPECT_FALSE(ColliderOn(DropZone()));
    EXPECT_TRUE(ColliderOn(*sauce));
    ExpectAt(dish()->Indicator->transform().position(), Chowin1::kSpoonSpot, "the hand on the spoon");
    // Its working end straight into the middle of the drop zone, and held there.
    in.PressAt(At(*dish()->Spoon));
    in.Hold(1);  // upright in the hand
    const Vec3 end = dish()->Spoon->transform().GetChild(0)->position();
    in.DragTo(in.mouse() + (At(DropZone()) - Vec2{end.x, end.y}), 15);
    in.Hold(30);
    in.Release();
    EXPECT_FALSE(dish()->Spoon3->activeSelf());
    EXPECT_FALSE(dish()->finalBtn->activeSelf());
    EXPECT_NE(tw->settings().GetInt(unlock_keys::kWatchAd1), 1);

    ASSERT_TRUE(PlayUntil([&] { return dish()->steps() == 9; }));
    EXPECT_FALSE(ColliderOn(DropZone())) << "shut while the spoon is still in the pan";
    ASSERT_GT(WaitFor([&] { return Granted(*dish()->VermicelBowl); }, 1), 0);
    ExpectAt(dish()->Spoon->transform().position(), Chowin1::kSpoonAway, "the spoon out of view first");
    EXPECT_TRUE(ColliderOn(DropZone()));
}

TEST_F(NoodleStirFryTest, TheUnlockComesWithTheFinalButtonOnceTheNoodleSpoonHasLeft) {
    ASSERT_TRUE(PlayUntil([&] { return dish() && dish()->spoon2->activeSelf(); }));
    EXPECT_TRUE(Granted(*dish()->spoon2)) << "authored draggable; the step grants the stirring spoon";
    ExpectAt(dish()->Indicator->transform().position(), dish()->spoon2->transform().position(),
             "the hand on the noodle spoon");
    ASSERT_TRUE(PlayUntil([&] { return dish()->Spoon3->activeSelf(); }));
    const double dipped = now();
    EXPECT_FALSE(dish()->spoon2->activeSelf());
    EXPECT_FALSE(Granted(*dish()->spoon2));
    EXPECT_TRUE(LoopPlaying());
    while (!dish()->finalBtn->activeSelf() && now() - dipped < 6) {
        ASSERT_NE(tw->settings().GetInt(unlock_keys::kWatchAd1), 1) << "at " << now() - dipped;
        if (now() - dipped > 3 + kSlack) {
            EXPECT_FALSE(LoopPlaying());
            EXPECT_TRUE(dish()->spoon2->activeSelf());
        }
        tw.Frames(1);
    }
    EXPECT_NEAR(now() - dipped, 3 + 1, kSlack) << "the stir, then the spoon's way out";
    EXPECT_EQ(tw->settings().GetInt(unlock_keys::kWatchAd1), 1);
    ExpectAt(dish()->spoon2->transform().position(), Chowin1::kNoodleSpoonAway, "the spoon out of view");
}

// Both ways of playing, from the dish selection through the shop, and back to the selection, which
// then shows the dumplings open.
class NoodleStirFryAutoPlay : public ::testing::TestWithParam<bool> {};

TEST_P(NoodleStirFryAutoPlay, FinishesTheDishFromTheSelectionAndOpensTheDumplings) {
    test::TestWorld tw;
    test::TestInput in(tw);
    ASSERT_EQ(tw.LoadGameScene("1_DishSelect"), "");
    tw.Frames(2);
    auto* card = tw->Find("Noodle Stir-Fry")->GetComponent<ui::Button>();
    ASSERT_NE(card, nullptr);
    card->Click();
    // The choice is made; the player comes in once the selection has given way to the shop.
    while (tw->scenes().activeSceneName() == "1_DishSelect" && tw->time().time < 10) tw.Frames(1);
    EXPECT_EQ(GameManager::Instance().sceneNumber2, 4);
    std::vector<std::string> lines;
    AutoPlayer player(tw.world(), {.dishes = 1,
                                   .followHints = GetParam(),
                                   .print = [&](const std::string& line) { lines.push_back(line); }});
    while (tw->time().time < 400 && player.BeforeFrame() == AutoPlayer::State::Playing) tw.Frames(1);
    ASSERT_EQ(player.state(), AutoPlayer::State::Finished) << player.stuckReason();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind(std::string("autoplay: finished ") + kScene + " at ", 0), 0u) << lines[0];
    EXPECT_EQ(tw->settings().GetInt(unlock_keys::kWatchAd1), 1);

    const double left = tw->time().time;
    while (tw->scenes().activeSceneName() != "1_DishSelect" && tw->time().time - left < 30) tw.Frames(1);
    ASSERT_EQ(tw->scenes().activeSceneName(), "1_DishSelect");
    tw.Frames(2);
    const GameObject* lock = test::DishLock(tw.world(), unlock_keys::kWatchAd1);
    ASSERT_NE(lock, nullptr);
    EXPECT_FALSE(lock->activeSelf());
    const auto* dumplings = lock->transform().parent()->gameObject().GetComponent<ui::Button>();
    ASSERT_NE(dumplings, nullptr);
    EXPECT_EQ(dumplings->gameObject().name(), "Dumplings");
    EXPECT_TRUE(dumplings->enabled());
}

INSTANTIATE_TEST_SUITE_P(Modes, NoodleStirFryAutoPlay, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& mode) {
                             return mode.param ? "FollowingHints" : "KnowingEverything";
                         });

}  // namespace
}  // namespace ws
