// The shop and the chow mein scene on their controllers: the step machine driven by pointer
// input through the interaction components, the shop's list and final button, and whole runs of
// the automated player from the splash, recorded and replayed.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/autoplay/auto_player.h"
#include "game/audio/sound_manager.h"
#include "game/flow/next_scene_calling.h"
#include "game/flow/pause_panel.h"
#include "game/interaction/hint_pointer.h"
#include "game/interaction/ind_item.h"
#include "game/interaction/ind_item2.h"
#include "game/scenes/chowin.h"
#include "game/scenes/shop_scene.h"
#include "game/state/game_manager.h"
#include "platform/engine/game_object.h"
#include "platform/engine/input/input_recording.h"
#include "platform/engine/physics2d/collider2d.h"
#include "platform/engine/services.h"
#include "platform/engine/world.h"
#include "platform/render/particles.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/ui/button.h"
#include "platform/services/analytics/recording_analytics.h"
#include "tests/support/test_input.h"
#include "tests/support/test_world.h"

namespace ws {
namespace {

// Answers with the same reachability on each call, so what a scene does with it cannot depend on
// the machine's own network.
class OnlineReachability : public ReachabilityService {
public:
    Reachability Current() override { return Reachability::ViaLocalNetwork; }
};

// A world as the app has it: analytics, reachability and pointer input.
struct GameWorld {
    // Both services are provided here, before a test can load a scene, so a controller that asks
    // for them on its first frame finds them. A different seed gives a different run, which the
    // shop's draw test uses.
    explicit GameWorld(uint64_t seed = 1) : tw(seed), in(tw) {
        ProvideAnalytics(tw.world(), std::make_shared<RecordingAnalytics>());
        tw->Provide<ReachabilityService>(std::make_shared<OnlineReachability>());
    }
    const std::string& Scene() { return tw->scenes().activeSceneName(); }
    // The world has to stay declared above the pointer: members are built in declaration order,
    // and the pointer's constructor is handed this world.
    test::TestWorld tw;
    test::TestInput in;
};

// A missing collider and a disabled one both give false, so an EXPECT_FALSE on this does not show
// that the object has a collider at all.
bool ColliderOn(const GameObject& object) {
    const auto* collider = object.GetComponent<Collider2D>();
    return collider && collider->enabled();
}

Vec2 At(const GameObject& object) {
    const Vec3 p = object.transform().position();
    return {p.x, p.y};
}

// --- chow mein ---

class ChowMeinTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(w.tw.LoadGameScene("3_ChowMein"), "");
        // The controller is looked up only after one frame has run, and a null here is a fatal
        // failure, which keeps gtest from running the test body with an unusable pointer.
        w.tw.Frames(1);
        chowin = Chowin::instance.get();
        ASSERT_NE(chowin, nullptr);
    }
    // The automated player plays until `done` holds; false if it did not within `limit` game seconds.
    template <class F>
    bool PlayUntil(F done, double limit = 120) {
        const double start = w.tw->time().time;
        // The condition is tested before each frame, so a condition that already holds returns
        // true without playing, and otherwise the test goes on from the first frame after which it
        // held. The time limit is tested ahead of BeforeFrame, so the player queues nothing more
        // once time is up. The pointer is not lifted on return.
        while (!done()) {
            if (w.tw->time().time - start > limit || player.BeforeFrame() != AutoPlayer::State::Playing) return false;
            w.tw.Frames(1);
        }
        return true;
    }

    GameWorld w;
    // Declared after the world because it is built from it. The empty print function keeps the
    // player's reports out of the test's output.
    AutoPlayer player{w.tw.world(), {.print = [](const std::string&) {}}};
    Chowin* chowin = nullptr;
};

TEST_F(ChowMeinTest, FirstFrameRegistersTheControllerAndRaisesItsDishFlag) {
    EXPECT_TRUE(GameManager::Instance().ChowinBool);
    EXPECT_EQ(chowin->steps(), 0);
    EXPECT_FALSE(chowin->finalBtn->activeSelf());
    // The pause panel's home button leaves for the dish selection.
    const auto* pause = w.tw->Find("Pause")->GetComponent<PausePanel>();
    ASSERT_NE(pause, nullptr);
    EXPECT_TRUE(pause->home);
    EXPECT_EQ(pause->homeScene, 1);
}

TEST_F(ChowMeinTest, StepsComeInTheTableOrderAndTheDishFinishes) {
    // Seeded with the starting counters so that back() is valid at the first check, and a pair is
    // added only when it differs from the last. The counters are read once a frame, so two changes
    // within one frame would show up as a single entry and fail the comparison with the expected
    // list.
    std::vector<std::pair<int, int>> seen{{0, 0}};
    ASSERT_TRUE(PlayUntil([&] {
        const std::pair<int, int> now{chowin->steps(), chowin->placements()};
        if (now != seen.back()) seen.push_back(now);
        return chowin->finalBtn->activeSelf();
    }));
    const std::vector<std::pair<int, int>> expected{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0},
                                                    {6, 0}, {6, 1}, {7, 1}, {8, 1}};
    EXPECT_EQ(seen, expected);
    // The noodles went into the pot, the spoon out of the view.
    EXPECT_EQ(chowin->vermicles->transform().parent(), &chowin->BowlContainer->transform());
    EXPECT_NEAR(chowin->spoon->transform().position().x, 22.98f, 1e-3f);
    EXPECT_TRUE(chowin->spoon->activeSelf());
}

TEST_F(ChowMeinTest, MachineButtonTakesOnlyAPressBeganInsideItWhileArmed) {
    GameObject& button = chowin->MacBtn->gameObject();
    // PlayUntil stops as the counter reaches 3, before the machine is armed. The tap below
    // therefore lands in the gap and must leave the counter at 3; only after the further 0.6
    // seconds is the button expected to be live.
    ASSERT_TRUE(PlayUntil([&] { return chowin->steps() == 3; }));
    // Dough in the machine, but the catch bowl is still coming: not armed yet.
    EXPECT_FALSE(chowin->machineArmed());
    w.in.Tap(At(button));
    EXPECT_EQ(chowin->steps(), 3);
    w.tw.Step(0.6);
    ASSERT_TRUE(chowin->machineArmed());
    EXPECT_TRUE(ColliderOn(button));

    // Outside the sprite, and a press that began outside and is dragged in: still armed.
    const Vec2 outside = At(button) + Vec2{1.5f, 0};
    w.in.Tap(outside);
    w.in.PressAt(outside);
    w.in.DragTo(At(button), 4);
    w.in.Hold(5);
    w.in.Release();
    EXPECT_TRUE(chowin->machineArmed());
    EXPECT_EQ(chowin->steps(), 3);

    // The counter is read before the release, so this pins the step to the press itself. The same
    // press must disarm the machine and switch the button's collider off, which is why the later
    // hold and second tap find nothing to trigger and the counter stays at 4.
    w.in.PressAt(At(button));
    EXPECT_EQ(chowin->steps(), 4);
    EXPECT_FALSE(chowin->machineArmed());
    EXPECT_FALSE(ColliderOn(button));
    EXPECT_TRUE(w.tw.log().Contains("saknsa"));
    w.in.Hold(10);  // holding does not press again
    w.in.Release();
    w.in.Tap(At(button));
    EXPECT_EQ(chowin->steps(), 4);
}

TEST_F(ChowMeinTest, StoveSwitchIsDeadUntilTheStoveHasSlidIn) {
    w.in.Tap(At(*chowin->StoveBtn));
    // Waiting 3.5 seconds instead of a single frame also rules out a report that the tap would
    // have started and that would raise the counter only later.
    w.tw.Step(3.5);
    EXPECT_EQ(chowin->steps(), 0);
    EXPECT_FALSE(ColliderOn(*chowin->StoveBtn));
}

TEST_F(ChowMeinTest, SecondPlateMovesNothingAndItsDelayedCallsDoNothing) {
    ASSERT_TRUE(PlayUntil([&] { return chowin->steps() == 7; }));
    // These values are taken once the first plate's work is done and are later compared exactly.
    // The test therefore also requires that nothing here is still sliding when the counter reaches
    // 7.
    const Vec3 bowl2 = chowin->Bowl2->transform().position();
    const Vec3 noodles = chowin->vermicles->transform().localPosition();
    const int order = chowin->vermicles->order;
    chowin->VegiesPlacement();  // as a plate drag would report a second plate
    EXPECT_EQ(chowin->placements(), 2);
    // Two seconds give the delayed calls of the second report time to fire. They run with
    // placement 2, for which there is no work, so the pot, the noodles and the step counter keep
    // their values.
    w.tw.Step(2);
    EXPECT_EQ(chowin->steps(), 7);
    EXPECT_EQ(chowin->Bowl2->transform().position(), bowl2);
    EXPECT_EQ(chowin->vermicles->transform().localPosition(), noodles);
    EXPECT_EQ(chowin->vermicles->order, order);
}

// The entry points as the interaction components call them: a call out of order still counts, and
// the steps after it shift.
TEST_F(ChowMeinTest, ACallWithoutAStepOnlyCountsAndShiftsTheStepsAfterIt) {
    // The call raises the counter first and then acts on the new value. Container() takes it from
    // 0 to 1 and finds nothing to do, so the stove must not have moved a second later;
    // ContainerPlaced() takes it from 1 to 2 and brings the spoon. A stray report is not ignored,
    // it uses up a number.
    const Vec3 stove = chowin->Stove->transform().position();
    chowin->Container();  // counter 1 has no Container step
    w.tw.Step(1);
    EXPECT_EQ(chowin->steps(), 1);
    EXPECT_EQ(chowin->Stove->transform().position(), stove);
    EXPECT_FALSE(chowin->spoon->activeSelf());
    chowin->ContainerPlaced();  // counter 2: the spoon comes, though no water was poured
    EXPECT_TRUE(chowin->spoon->activeSelf());
    EXPECT_EQ(chowin->steps(), 2);
}

// A delayed call does not remember the placement that scheduled it. With two reports in the same
// frame the counter already reads 2 when both calls fire, so the work belonging to placement 1 is
// skipped: the noodles have changed parent at once, but their sorting order and the second bowl
// stay as they were.
TEST_F(ChowMeinTest, DelayedPlateCallsReadThePlacementCounterWhenTheyFire) {
    const int order = chowin->vermicles->order;
    chowin->VegiesPlacement();  // placement 1 moves the noodles at once...
    chowin->VegiesPlacement();  // ...but both delayed calls fire with placement 2
    EXPECT_EQ(chowin->vermicles->transform().parent(), &chowin->BowlContainer->transform());
    const Vec3 bowl2 = chowin->Bowl2->transform().position();
    w.tw.Step(2.5);
    EXPECT_EQ(chowin->vermicles->order, order);
    EXPECT_EQ(chowin->Bowl2->transform().position(), bowl2);
    // Plate reports raise only the placement counter, so the step counter is still 0 after two of
    // them.
    EXPECT_EQ(chowin->steps(), 0);
}

TEST_F(ChowMeinTest, FinalButtonComesWithTheEndOfTheThreeSecondWaterFade) {
    ASSERT_TRUE(PlayUntil([&] { return chowin->steps() == 8; }));
    const double poured = w.tw->time().time;
    // The loop stops short of the three seconds on purpose. With frames of a sixtieth of a second,
    // the last one checked ends before 2.97 seconds, where the button must still be hidden; the
    // 0.1 seconds after the loop then carry the clock past 3.05, where the button and both final
    // alphas must be in place.
    while (w.tw->time().time - poured < 2.95) {
        w.tw.Frames(1);
        ASSERT_FALSE(chowin->finalBtn->activeSelf()) << "at " << w.tw->time().time - poured << " s";
    }
    w.tw.Step(0.1);
    EXPECT_TRUE(chowin->finalBtn->activeSelf());
    EXPECT_NEAR(chowin->WaterLAyer->color.a, 0.0f, 1e-4f);
    EXPECT_NEAR(chowin->Cooked->color.a, 1.0f, 1e-4f);
}

// --- shop ---

// A shop whose five sets all hold `size` items; item k of a set has the picture "shop/item<k>.svg"
// unless `pictures` says otherwise.
std::string ShopJson(int size, const std::vector<std::string>& pictures = {}) {
    // The scene is assembled as text, and the commas depend on the order: the items and cells each
    // end with one because the shop object is appended last. Ids double as names, so tests can
    // find "item3_2" as item 2 of set 3, and "#item3_2" refers to the same object from the shop's
    // lists.
    std::string objects = R"({ "id": "trolley", "name": "Trolley", "position": [0, -3.6],
        "components": [ { "type": "BoxCollider2D", "size": [2, 1.5], "isTrigger": true } ] },
      { "id": "hint", "name": "Hint", "position": [9, 9] },
      { "id": "holder", "name": "Holder", "components": [ { "type": "NextSceneCalling" } ],
        "children": [ { "id": "final", "name": "Final", "active": false } ] },)";
    std::string sets, grid;
    for (int s = 0; s < 5; ++s) {
        sets += std::string(s ? "," : "") + R"({ "ITemCollection": [)";
        for (int k = 0; k < size; ++k) {
            const std::string id = "item" + std::to_string(s) + "_" + std::to_string(k);
            // The list of pictures may be shorter than the set; items beyond its end fall back to
            // the numbered picture.
            const std::string picture =
                k < static_cast<int>(pictures.size()) ? pictures[static_cast<size_t>(k)] : "shop/item" + std::to_string(k) + ".svg";
            // Sets are rows and items are columns, spaced wider than the 0.8 colliders so that a
            // press hits one item only. Item 2 of set 3 sits at x = -6 + 3 = -3 and y = -1 + 3.6 =
            // 2.6. The lowest row's colliders end at -1.4, above the trolley's top edge at -2.85,
            // so no item starts out touching it.
            const float x = -6.0f + 1.5f * static_cast<float>(k);
            const float y = -1.0f + 1.2f * static_cast<float>(s);
            // Each item starts with its collider disabled and no AllowToDrag, so a test that finds
            // them on has seen the shop offer the item.
            objects += R"({ "id": ")" + id + R"(", "name": ")" + id + R"(", "position": [)" + std::to_string(x) + ", " +
                       std::to_string(y) + R"(], "sprite": { "image": ")" + picture + R"(" },
                "components": [ { "type": "BoxCollider2D", "size": [0.8, 0.8], "isTrigger": true, "enabled": false },
                                { "type": "IndITem2", "otherGameObject": "#trolley", "Indication": "#hint" } ] },)";
            sets += std::string(k ? "," : "") + "\"#" + id + "\"";
        }
        sets += "] }";
    }
    for (int k = 0; k < size; ++k)
        grid += std::string(k ? "," : "") + "\"#cell" + std::to_string(k) + "\"";
    // Cells start inactive, and the tick must remain the first child because Ticked() reaches it
    // by index 0.
    for (int k = 0; k < size; ++k)
        objects += R"({ "id": "cell)" + std::to_string(k) + R"(", "name": "Cell", "active": false, "position": [7, 0],
            "sprite": { "image": "" }, "children": [ { "name": "Tick", "active": false } ] },)";
    objects += R"({ "id": "shop", "name": "Shop", "components": [ { "type": "ShopScene", "GridITem": [)" + grid +
               R"(], "AllItems": [)" + sets + R"(], "Trolly": "#trolley", "FinalBTn": "#final" } ] })";
    return R"({ "camera": { "orthographicSize": 5, "position": [0, 0, -10] }, "objects": [)" + objects + "] }";
}

TEST_F(ChowMeinTest, TheStirringSpoonDropsAFingerHeldThroughTheStir) {
    ASSERT_TRUE(PlayUntil([&] { return chowin->steps() == 2; }));
    w.tw.Step(0.3);
    GameObject& spoon = *chowin->spoon;
    // Down on the spoon, its working end into the bowl, and the finger stays down for the stir.
    const Vec2 grip = At(spoon);
    w.in.PressAt(grip);
    const Vec3 end = spoon.transform().GetChild(0)->position();
    // The finger has to stop where the spoon's working end, not its grip, meets the target, so the
    // distance from end to grip is added. If the end hangs one unit below the grip, the finger
    // goes one unit above the target. This relies on the spoon keeping its offset from the finger
    // while dragged.
    const Vec2 into = At(*chowin->ColliderToBeActive) + (grip - Vec2{end.x, end.y});
    w.in.DragTo(into, 8);
    ASSERT_TRUE(chowin->Spoon2->activeSelf()) << "the dip swaps in the stirring spoon";
    // Forty drags of six frames swing the finger 0.4 to either side of the dip point without a
    // release between them, so the finger is still down when the stir ends.
    for (int i = 0; i < 40; ++i) w.in.DragTo(into + Vec2{i % 2 ? 0.4f : -0.4f, 0}, 6);  // four seconds, held
    w.in.Release();
    w.tw.Step(1.2);
    // Shown again it follows no finger: it went out of the view, and a release did not bring it back.
    EXPECT_NEAR(spoon.transform().position().x, 22.98f, 1e-3f);
    EXPECT_NEAR(spoon.transform().position().y, -2.19f, 1e-3f);
}

TEST_F(ChowMeinTest, TheTaskBurstPlaysWhereTheTaskWasDone) {
    // The flour is poured into the bowl: its burst glitters over the bowl, not mid-screen.
    ASSERT_TRUE(PlayUntil([&] { return chowin->steps() == 1; }));
    const SoundManager& sound = *SoundManager::instance.get();
    // The static counter is used as the index of the burst that has just started. It is read in
    // the very frame in which the step was counted, before play goes on to another task.
    const ParticleSystem& burst = *sound.TaskParticles[static_cast<size_t>(SoundManager::counter)];
    EXPECT_TRUE(burst.isPlaying());
    const Vec3 at = burst.transform().position();
    const Vec3 bowl = chowin->Bowl->transform().position();
    EXPECT_NEAR(at.x, bowl.x, 1e-3f);
    EXPECT_NEAR(at.y, bowl.y, 1e-3f);
}

class ShopTest : public ::testing::Test {
protected:
    // Loading is left to the tests instead of SetUp because they choose the set's size and
    // pictures. Item(), Buy() and Ticked() use the controller found here, so they may be called
    // only after it.
    void Load(int size, const std::vector<std::string>& pictures = {}) {
        ASSERT_EQ(w.tw.LoadSceneJson("Shop", ShopJson(size, pictures)), "");
        w.tw.Frames(1);
        shop = ShopScene::instance.get();
        ASSERT_NE(shop, nullptr);
    }
    // Which set is on offer depends on the draw, so the name is put together from the drawn set at
    // the time of the call.
    GameObject& Item(int k) {
        return *w.tw->Find("item" + std::to_string(shop->drawnSet()) + "_" + std::to_string(k));
    }
    // Carries the item onto the trolley with the pointer and waits for its landing.
    void Buy(GameObject& item) {
        // The item must be on offer and the trolley's collider open, or the drop is not taken. The
        // 1.5 seconds cover the hop and the landing, since the ticks and lists change on landing
        // and not on release.
        w.in.PressAt(At(item));
        w.in.DragTo(At(*shop->Trolly), 12);
        w.in.Release();
        w.tw.Step(1.5);
    }
    bool Ticked(int cell) { return shop->GridITem[static_cast<size_t>(cell)]->transform().GetChild(0)->gameObject().activeSelf(); }

    GameWorld w;
    ShopScene* shop = nullptr;
};

TEST_F(ShopTest, FirstFrameOffersTheDrawnSetAndShowsItsPicturesOnTheList) {
    Load(4);
    EXPECT_TRUE(GameManager::Instance().shopScene);
    ASSERT_EQ(shop->SelectedObjs.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(Item(k).GetComponent<IndITem2>()->AllowToDrag);
        EXPECT_TRUE(ColliderOn(Item(k)));
        EXPECT_TRUE(shop->GridITem[static_cast<size_t>(k)]->activeSelf());
        EXPECT_EQ(shop->GridITem[static_cast<size_t>(k)]->GetComponent<SpriteRenderer>()->image,
                  "shop/item" + std::to_string(k) + ".svg");
    }
    // The next set, wrapping from 4 to 0, stands for those that were not drawn: its first item
    // must not be draggable.
    const int other = (shop->drawnSet() + 1) % 5;
    EXPECT_FALSE(w.tw->Find("item" + std::to_string(other) + "_0")->GetComponent<IndITem2>()->AllowToDrag);
}

TEST_F(ShopTest, FinalButtonShowsOnTheFourthLandingWhateverTheSetSize) {
    const struct {
        int size;
        bool finalShown;
        bool trolleyOpenAfterLast;
    } cases[] = {{4, true, false}, {6, true, false}, {3, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE("a set of " + std::to_string(c.size));
        // Each case gets a world of its own, so landings, lists and the final button start afresh;
        // the controller is fetched again after each load for the same reason.
        GameWorld world;
        ASSERT_EQ(world.tw.LoadSceneJson("Shop", ShopJson(c.size)), "");
        world.tw.Frames(1);
        ShopScene& s = *ShopScene::instance.get();
        GameObject* final = s.FinalBTn.get();
        for (int k = 0; k < c.size; ++k) {
            GameObject& item = *world.tw->Find("item" + std::to_string(s.drawnSet()) + "_" + std::to_string(k));
            world.in.PressAt(At(item));
            world.in.DragTo(At(*s.Trolly), 12);
            world.in.Release();
            world.tw.Step(1.5);
            EXPECT_EQ(s.landings(), k + 1);
            EXPECT_EQ(item.transform().parent(), &s.Trolly->transform());
            // The threshold is four landings, not an empty list. With six items the button appears
            // on the fourth landing and stays through the sixth; with three it never appears,
            // although the list is empty.
            EXPECT_EQ(final->activeSelf(), c.finalShown && k + 1 >= 4) << "after landing " << k + 1;
            // The trolley is expected to be open again after each landing but the last, with the
            // remaining items draggable, or the next round of this loop could not drop its item.
            // After the last landing it stays closed.
            if (k + 1 < c.size) {
                EXPECT_TRUE(ColliderOn(*s.Trolly)) << "after landing " << k + 1;
                for (const ObjectRef& left : s.SelectedObjs) EXPECT_TRUE(left->GetComponent<IndITem2>()->AllowToDrag);
            }
        }
        EXPECT_EQ(ColliderOn(*s.Trolly), c.trolleyOpenAfterLast);
        EXPECT_TRUE(s.SelectedObjs.empty());
        EXPECT_TRUE(s.GridITem2.empty());
    }
}

TEST_F(ShopTest, LandingTicksTheCellWithTheItemsPicture) {
    Load(4);
    Buy(Item(2));
    EXPECT_TRUE(Ticked(2));
    EXPECT_FALSE(Ticked(0) || Ticked(1) || Ticked(3));
    // A landing removes the item from SelectedObjs and its cell from GridITem2, while GridITem
    // keeps all the cells, which is why Ticked() can still look at a cell that has been used up.
    EXPECT_EQ(shop->SelectedObjs.size(), 3u);
    EXPECT_EQ(shop->GridITem2.size(), 3u);
    Buy(Item(0));
    EXPECT_TRUE(Ticked(0));
    EXPECT_EQ(shop->GridITem2.size(), 2u);
}

TEST_F(ShopTest, TwoItemsWithOnePictureTickTheFirstMatchingCell) {
    // Cells are matched by picture, not by item. Item 2 shares its picture with item 0, so it
    // ticks cell 0, the first match; that cell then leaves the open list, and item 0 finds the
    // next match, cell 2.
    Load(4, {"shop/a.svg", "shop/b.svg", "shop/a.svg", "shop/c.svg"});
    Buy(Item(2));
    EXPECT_TRUE(Ticked(0));
    EXPECT_FALSE(Ticked(2));
    Buy(Item(0));
    EXPECT_TRUE(Ticked(2));
}

TEST(ShopBasket, EachBoughtItemSitsInASpotOfItsOwnInTheTrolley) {
    GameWorld w;
    ASSERT_EQ(w.tw.LoadGameScene("2_ShopScene"), "");
    w.tw.Frames(1);
    ShopScene& shop = *ShopScene::instance.get();
    // This is a copy because the shop drops each item from its own list on landing; indexing the
    // live list would skip items as it shrinks.
    const std::vector<ObjectRef> items = shop.SelectedObjs;
    ASSERT_GE(items.size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
        w.in.PressAt(At(*items[k]));
        w.in.DragTo(At(*shop.Trolly), 12);
        w.in.Release();
        w.tw.Step(1.5);
        ASSERT_EQ(items[k]->transform().parent(), &shop.Trolly->transform());
        const Vec3 at = items[k]->transform().localPosition();
        // Item k is also the k-th one to land, so each of the four is compared with a different
        // spot. The position is local because the item has become a child of the trolley.
        EXPECT_NEAR(at.x, shop.TrollySpots[k].x, 1e-3f) << "item " << k;
        EXPECT_NEAR(at.y, shop.TrollySpots[k].y, 1e-3f) << "item " << k;
    }
}

TEST(ShopDraw, EverySetIsDrawnAboutEquallyAndEachStartDrawsAgain) {
    std::map<int, int> drawn;
    constexpr int kRuns = 150;
    for (uint64_t seed = 1; seed <= kRuns; ++seed) {
        GameWorld w(seed);
        ASSERT_EQ(w.tw.LoadGameScene("2_ShopScene"), "");
        w.tw.Frames(1);
        const ShopScene& shop = *ShopScene::instance.get();
        ++drawn[shop.drawnSet()];
        // The list shows exactly the drawn set.
        const auto& set = shop.AllItems[static_cast<size_t>(shop.drawnSet())].ITemCollection;
        for (size_t k = 0; k < shop.GridITem.size(); ++k) {
            // Cells past the end of the drawn set must stay hidden; the size check below also
            // keeps set[k] within range for them.
            ASSERT_EQ(shop.GridITem[k]->activeSelf(), k < set.size());
            if (k < set.size()) {
                EXPECT_EQ(shop.GridITem[k]->GetComponent<SpriteRenderer>()->image, set[k]->GetComponent<SpriteRenderer>()->image);
            }
        }
    }
    // A set that was never drawn has no entry in the map and the loop below would pass over it, so
    // the number of entries is checked first. With 150 runs over five sets the even share is 30,
    // and a count must lie above 15 and below 60. The seeds are fixed, so the result is the same
    // on each run.
    ASSERT_EQ(drawn.size(), 5u);
    for (const auto& [set, count] : drawn) {
        EXPECT_GT(count, kRuns / 5 / 2) << "set " << set;
        EXPECT_LT(count, kRuns / 5 * 2) << "set " << set;
    }
}

// --- whole runs of the automated player ---

// Both ways of playing: the all-knowing player, and the first-time player who follows the hints.
class AutoPlayBothWays : public ::testing::TestWithParam<bool> {};

TEST_P(AutoPlayBothWays, FromTheSplashThroughTheShopAndChowMeinToTheNextDish) {
    GameWorld w;
    ASSERT_EQ(w.tw.LoadGameScene("Splash"), "");
    std::vector<std::string> lines, scenes;
    AutoPlayer player(w.tw.world(), {.followHints = GetParam(),
                                     .print = [&](const std::string& line) { lines.push_back(line); }});
    while (w.tw->time().time < 400 && player.BeforeFrame() == AutoPlayer::State::Playing) {
        w.tw.Frames(1);
        // Only changes of scene are added, so the list reads as the route taken.
        if (scenes.empty() || scenes.back() != w.Scene()) scenes.push_back(w.Scene());
        const bool afterFinal = std::find(scenes.begin(), scenes.end(), "9_FinalScene") != scenes.end();
        // No number of dishes is set for this player, so the test has to end the run itself. It
        // stops at the first scene after the final one that is not the loading scene passed on the
        // way, and that scene should be the next dish.
        if (afterFinal && w.Scene() != "9_FinalScene" && w.Scene() != "10_Loading") break;
    }
    ASSERT_FALSE(lines.empty()) << player.stuckReason();
    // rfind with position 0 matches only at the start of the line, which leaves the time that
    // follows unchecked.
    EXPECT_EQ(lines[0].rfind("autoplay: finished 3_ChowMein at ", 0), 0u) << lines[0];
    auto visited = [&](const std::string& s) { return std::find(scenes.begin(), scenes.end(), s) != scenes.end(); };
    EXPECT_TRUE(visited("2_ShopScene"));
    EXPECT_TRUE(visited("3_ChowMein"));
    EXPECT_TRUE(visited("9_FinalScene"));
    EXPECT_EQ(w.Scene(), "5_DryChilieChicken") << "the dish after chow mein";
}

INSTANTIATE_TEST_SUITE_P(Modes, AutoPlayBothWays, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& mode) { return mode.param ? "FollowingHints" : "KnowingEverything"; });

// An offered pan and its spot, and a hint hand that the test points or leaves parked.
constexpr const char* kPanAndSpot = R"({ "objects": [
    { "prefab": "kitchen/hint", "id": "hint" },
    { "id": "spot", "name": "Spot", "position": [3, -1], "components": [ { "type": "BoxCollider2D", "size": [1, 1], "isTrigger": true } ] },
    { "id": "pan", "name": "Pan", "position": [-3, 0],
      "components": [ { "type": "BoxCollider2D", "size": [1, 1], "isTrigger": true },
                      { "type": "IndItem", "otherGameObject": "#spot", "Indication": "#hint", "AllowToDrag": true } ] } ] })";

TEST(AutoPlayHints, TheFirstTimePlayerFollowsTheHandToWhereItThenPoints) {
    GameWorld w;
    ASSERT_EQ(w.tw.LoadSceneJson("Pan", kPanAndSpot), "");
    w.tw.Frames(1);
    // The scene holds no dish controller that would place the hand, so the test points it at the
    // pan. The next test leaves this call out and expects the player to get stuck.
    HintPointer::PointAt(w.tw->Find("Indicator"), *w.tw->Find("Pan"));
    AutoPlayer player(w.tw.world(), {.followHints = true, .print = [](const std::string&) {}});
    GameObject& pan = *w.tw->Find("Pan");
    // The loop ends when the pan stops being draggable, meaning the spot has taken it; the 1.2
    // seconds after it let the hop finish before the position is read.
    while (w.tw->time().time < 10 && pan.GetComponent<IndItem>()->AllowToDrag &&
           player.BeforeFrame() == AutoPlayer::State::Playing)
        w.tw.Frames(1);
    w.tw.Step(1.2);
    // Pressed where the hand showed, carried to the spot the hand moved to, hopped on.
    EXPECT_NEAR(pan.transform().position().x, 3, 1e-3f);
    EXPECT_NEAR(pan.transform().position().y, -1, 1e-3f);
}

TEST(AutoPlayHints, SaysSoWhenAMoveIsDueAndNoHintShowsForASecond) {
    GameWorld w;
    ASSERT_EQ(w.tw.LoadSceneJson("Lost", kPanAndSpot), "");
    std::vector<std::string> lines;
    AutoPlayer player(w.tw.world(), {.followHints = true, .print = [&](const std::string& line) { lines.push_back(line); }});
    while (w.tw->time().time < 10 && player.BeforeFrame() == AutoPlayer::State::Playing) w.tw.Frames(1);
    EXPECT_EQ(player.state(), AutoPlayer::State::Stuck);
    ASSERT_EQ(lines.size(), 1u);
    // The dot after the 1 matters: it accepts a time from one up to two seconds and refuses one
    // such as 10.5.
    EXPECT_EQ(lines[0].rfind("autoplay: no visible hint in Lost at 1.", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("(waiting for \"Pan\" to reach \"Spot\")"), std::string::npos) << lines[0];
    EXPECT_TRUE(w.tw->Find("Pan")->GetComponent<IndItem>()->AllowToDrag) << "it touched nothing it was not shown";
}

TEST(AutoPlay, StopsAfterTheDishesAskedFor) {
    GameWorld w;
    ASSERT_EQ(w.tw.LoadGameScene("3_ChowMein"), "");
    std::vector<std::string> lines;
    AutoPlayer player(w.tw.world(), {.dishes = 1, .print = [&](const std::string& line) { lines.push_back(line); }});
    while (w.tw->time().time < 300 && player.BeforeFrame() == AutoPlayer::State::Playing) w.tw.Frames(1);
    EXPECT_EQ(player.state(), AutoPlayer::State::Finished);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(player.finishedDishes(), std::vector<std::string>{"3_ChowMein"});
}

// A minimised window (or an ad over the game) holds the player too: nothing is pressed, no
// gesture goes on and nothing counts as stuck until the game comes back.
TEST(AutoPlay, StandsStillWhileTheAppIsPaused) {
    GameWorld w;
    ASSERT_EQ(w.tw.LoadGameScene("3_ChowMein"), "");
    AutoPlayer player(w.tw.world(), {.dishes = 1, .print = [](const std::string&) {}});
    // Half a second or so of normal play comes first, so that the pause meets a player already at
    // work.
    for (int i = 0; i < 30; ++i) {
        player.BeforeFrame();
        w.tw.Frames(1);
    }
    w.tw->SetAppPaused(true, "window");
    InputSource& input = InputState::Install(w.tw.world()).source();
    // Whatever was queued up to the pause is thrown away, so anything pending in the loop can only
    // come from the player. The count is read between BeforeFrame and the frame itself, before the
    // frame could consume an event.
    input.Clear();
    for (int i = 0; i < 60 * 20; ++i) {
        ASSERT_EQ(player.BeforeFrame(), AutoPlayer::State::Playing);
        EXPECT_EQ(input.pending(), 0u) << "frame " << i;
        w.tw.Frames(1);
    }
    w.tw->SetAppPaused(false, "window");
    while (w.tw->time().time < 300 && player.BeforeFrame() == AutoPlayer::State::Playing) w.tw.Frames(1);
    EXPECT_EQ(player.state(), AutoPlayer::State::Finished) << player.stuckReason();
}

TEST(AutoPlay, ReportsWhatItWaitsForWhenNothingHappens) {
    GameWorld w;
    ASSERT_EQ(w.tw.LoadSceneJson("Idle", R"({ "objects": [ { "name": "Nothing" } ] })"), "");
    std::vector<std::string> lines;
    // The patience of five seconds lies within the loop's ten, so the player must give up by
    // itself before the loop runs out.
    AutoPlayer player(w.tw.world(), {.stuckSeconds = 5, .print = [&](const std::string& line) { lines.push_back(line); }});
    while (w.tw->time().time < 10 && player.BeforeFrame() == AutoPlayer::State::Playing) w.tw.Frames(1);
    EXPECT_EQ(player.state(), AutoPlayer::State::Stuck);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("autoplay: stuck in Idle waiting for something to press or drag", 0), 0u) << lines[0];
}

// What a finished chow mein leaves behind, to compare two runs.
std::string FinalState(World& world) {
    // A missing controller gives a readable text instead of a null access, so a failed run shows
    // up in the comparison.
    if (!Chowin::instance) return "no chow mein controller";
    const Chowin& c = *Chowin::instance.get();
    // The text reads steps/placements/button/frames, followed by the x and y of six objects. With
    // the frame count in it, two runs match only if they also took the same number of frames.
    std::string s = std::to_string(c.steps()) + "/" + std::to_string(c.placements()) + "/" +
                    std::to_string(c.finalBtn->activeSelf()) + "/" + std::to_string(world.time().frameCount);
    for (const ObjectRef& o : {c.Bowl, c.Bowl2, c.BowlContainer, c.spoon, c.Floor, c.JugWater}) {
        const Vec3 p = o->transform().position();
        s += "|" + std::to_string(p.x) + "," + std::to_string(p.y);
    }
    return s;
}

TEST(AutoPlay, RecordedChowMeinReplaysToTheSameFinalState) {
    test::TempDir dir;
    const std::string file = (dir.path() / "chowmein.jsonl").string();
    std::string recorded;
    {
        // The recorded run has a block of its own so that its world is gone before the replay
        // builds another; FinalState reads the controller through a static instance. The seed 7
        // must equal the one written in the header below, from which the replay seeds its world.
        GameWorld w(7);
        ASSERT_EQ(w.tw.LoadGameScene("3_ChowMein"), "");
        InputRecorder recorder;
        std::string why;
        ASSERT_TRUE(recorder.Open(file, {7, "3_ChowMein", 1280, 720, test::TestWorld::kFrame}, &why)) << why;
        recorder.Attach(w.tw.world());
        AutoPlayer player(w.tw.world(), {.dishes = 1, .print = [](const std::string&) {}});
        while (w.tw->time().time < 300 && player.BeforeFrame() == AutoPlayer::State::Playing) {
            // The order matters: BeforeFrame queues the player's input, BeginFrame notes the
            // frame, and only then does the world run it.
            recorder.BeginFrame(w.tw.world(), test::TestWorld::kFrame);
            w.tw.Frames(1);
        }
        ASSERT_EQ(player.state(), AutoPlayer::State::Finished);
        recorder.Finish(w.tw.world());  // the final button's press is the last input
        recorded = FinalState(w.tw.world());
        ASSERT_EQ(recorded.rfind("8/1/1/", 0), 0u) << recorded;  // every step, the final button shown
    }
    InputReplay replay;
    std::string why;
    ASSERT_TRUE(replay.Load(file, &why)) << why;
    // Seed and scene both come from the file, so the recording alone decides what the second run
    // starts from.
    GameWorld w(replay.header().seed);
    ASSERT_EQ(w.tw.LoadGameScene(replay.header().scene), "");
    while (!replay.Done(w.tw.world())) w.tw.Frames(1, replay.BeginFrame(w.tw.world()));
    EXPECT_EQ(FinalState(w.tw.world()), recorded);
}

}  // namespace
}  // namespace ws
