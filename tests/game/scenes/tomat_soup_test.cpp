// The tomato soup scene on its controller, through the real scene file and the scripted pointer:
// the two mashes, the soy bottle's double move, where every piece ends and how it is sorted, the
// unlock of the next dish, and whole runs of the automated player both ways.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "app/autoplay/auto_player.h"
#include "game/audio/particle_player.h"
#include "game/audio/sound_manager.h"
#include "game/flow/rewarded_video.h"
#include "game/interaction/vegie_pos.h"
#include "game/scenes/tomat_soup.h"
#include "game/state/game_manager.h"
#include "game/state/scene_catalogue.h"
#include "platform/engine/camera.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/ui/button.h"
#include "tests/game/interaction/object_checks.h"
#include "tests/game/scenes/dish_fixture.h"
#include "tests/support/test_world.h"

namespace ws {
namespace {

using test::At;
using test::ColliderOn;
using test::ExpectAt;
using test::HintShown;
using test::Offered;

// Every sprite of an object and of everything below it.
void SpritesBelow(const GameObject& object, std::vector<const SpriteRenderer*>& out) {
    for (const SpriteRenderer* sprite : object.GetComponents<SpriteRenderer>()) out.push_back(sprite);
    for (const Transform* child : object.transform().children()) SpritesBelow(child->gameObject(), out);
}

class TomatoSoupTest : public test::DishTest<TomatSoup> {
protected:
    TomatoSoupTest() : DishTest("8_TomatoSoup", {.analytics = true, .online = true}) {}

    // Carries the offered masher, grabbed where it stands, until its head dips into the bowl.
    // Returns whether it dipped.
    bool DipMasher() {
        GameObject& masher = *dish()->Smasher1;
        const Vec2 grip = At(masher);
        in.PressAt(grip);
        in.Hold(20);  // it stands upright while held
        const Vec3 head = Contact().transform().position();
        const Vec2 into = At(*dish()->ColliderToBeActive) + (grip - Vec2{head.x, head.y});
        for (int i = 1; i <= 40 && masher.activeSelf(); ++i) in.DragTo(grip + (into - grip) * (static_cast<float>(i) / 40), 1);
        in.Release();
        return !masher.activeSelf();
    }

    GameObject& Contact() { return dish()->Smasher1->transform().GetChild(0)->gameObject(); }
    const AudioSource& LoopChannel() { return *SoundManager::instance->loopSource; }
    bool Mashing() { return LoopChannel().isPlaying() && LoopChannel().clip == "mash_loop.wav"; }
};

TEST_F(TomatoSoupTest, FirstFrameRaisesTheFlagAndEverythingStillToComeWaitsOutsideEveryView) {
    EXPECT_TRUE(GameManager::Instance().TomatoSauce);
    EXPECT_EQ(dish()->steps(), 0);
    EXPECT_EQ(dish()->placements(), 0);
    EXPECT_FALSE(dish()->finalBtn->activeSelf());
    EXPECT_FALSE(dish()->Smasher2->activeSelf());
    EXPECT_EQ(dish()->tomatoPasteLayer->color.a, 0);
    EXPECT_EQ(dish()->MintLayer->color.a, 0);

    // Nothing that slides in later shows at the edges of a tablet or a long phone.
    for (const ScreenSize screen : {ScreenSize{1600, 1200}, ScreenSize{1920, 1080}, ScreenSize{2520, 1080}}) {
        Camera::SetScreen(tw.world(), screen);
        const Rect view = Camera::MainView(tw.world()).visibleArea();
        for (const ObjectRef& o : {dish()->tomatoPlate, dish()->Smasher1, dish()->Soyabowl, dish()->soyaSauce, dish()->Viniger,
                                   dish()->MintPLate, dish()->Stove, dish()->oil, dish()->SOyaMain, dish()->TomatoMain, dish()->Bowl,
                                   dish()->vegiePlate, dish()->ChickenPLate, dish()->Spoon, dish()->Dherink}) {
            std::vector<const SpriteRenderer*> sprites;
            SpritesBelow(*o, sprites);
            for (const SpriteRenderer* sprite : sprites) {
                const Rect b = sprite->bounds();
                const bool inside = b.x < view.x + view.width && b.x + b.width > view.x && b.y < view.y + view.height &&
                                    b.y + b.height > view.y;
                EXPECT_FALSE(inside) << o->name() << "/" << sprite->gameObject().name() << " at " << screen.width << "x"
                                     << screen.height;
            }
        }
    }
}

// Both mashes come through the masher's one contact: the first dip switches it off, and only
// the masher's return after the mint plate switches it on again.
TEST_F(TomatoSoupTest, TwoMashesThroughOneContactEachWithItsLoopForExactlyTheFade) {
    ASSERT_TRUE(PlayUntil([&] { return Offered(*dish()->Smasher1); }));
    EXPECT_EQ(dish()->placements(), 1);
    EXPECT_TRUE(HintShown(Hint())) << "the masher is the next thing to take";
    ExpectAt(*dish()->Indicator, dish()->Smasher1->transform().position());

    ASSERT_TRUE(DipMasher());
    const double dipped = now();
    EXPECT_TRUE(dish()->Smasher2->activeSelf());
    EXPECT_FALSE(HintShown(Hint())) << "nothing to do while the masher works";
    EXPECT_FALSE(ColliderOn(Contact()));
    // The mashing loop lasts exactly the paste's fade; the masher flies out only after it.
    while (now() - dipped < 2.9) {
        tw.Frames(1);
        ASSERT_TRUE(Mashing()) << now() - dipped << " s into the mash";
        ASSERT_TRUE(dish()->Smasher2->activeSelf());
    }
    tw.Step(0.15);
    EXPECT_FALSE(LoopChannel().isPlaying());
    EXPECT_EQ(dish()->tomatoPasteLayer->color.a, 1);
    EXPECT_FALSE(dish()->Smasher2->activeSelf());
    ASSERT_TRUE(dish()->Smasher1->activeSelf());
    EXPECT_LT(dish()->Smasher1->transform().position().x, TomatSoup::kMasherAway.x - 1) << "still on its way out";
    tw.Step(1);
    ExpectAt(*dish()->Smasher1, TomatSoup::kMasherAway);

    // The second bowl fills and the mint is tipped in; the masher is still switched off.
    ASSERT_TRUE(PlayUntil([&] { return dish()->placements() == 2; }));
    EXPECT_FALSE(ColliderOn(Contact()));
    const auto back = [&] {
        const Vec3 p = dish()->Smasher1->transform().position();
        return std::abs(p.x - TomatSoup::kToolSpot.x) < 1e-3f && std::abs(p.y - TomatSoup::kToolSpot.y) < 1e-3f;
    };
    ASSERT_TRUE(PlayUntil(back));
    EXPECT_TRUE(ColliderOn(Contact()));
    EXPECT_TRUE(HintShown(Hint()));
    ASSERT_TRUE(DipMasher());
    EXPECT_TRUE(Mashing());
    tw.Step(3.1);
    EXPECT_EQ(dish()->MintLayer->color.a, 1);
    EXPECT_FALSE(LoopChannel().isPlaying());
    EXPECT_FALSE(ColliderOn(Contact())) << "no third mash";
    tw.Step(1.6);
    ExpectAt(*dish()->Soyabowl, TomatSoup::kBowlAway);
    EXPECT_TRUE(tw.log().Contains("TillWorkDonw"));
    EXPECT_EQ(dish()->steps(), 2);
}

// After the first mash the controller moves the soy bottle while the bottle slides itself in:
// two moves from the same frame, both half a second, the bottle's own having the last word.
TEST_F(TomatoSoupTest, SoyBottleTakesTwoMovesAtOnceAndIsOfferedWhereItsOwnSlideEnds) {
    Tweens& tweens = tw->tweens();
    ASSERT_TRUE(PlayUntil([&] { return tweens.ActiveCount(*dish()->soyaSauce) > 0; }));
    EXPECT_EQ(tweens.ActiveCount(*dish()->soyaSauce), 2u);
    ExpectAt(*dish()->Soyabowl, TomatSoup::kBowlSpot);
    EXPECT_TRUE(ColliderOn(*dish()->ColliderToBeActive));
    EXPECT_EQ(dish()->Smasher2->GetComponent<ParticlePlayer>()->PlayableP.get(), dish()->SoyaPas.get());
    const double start = now();
    while (tweens.ActiveCount(*dish()->soyaSauce) == 2 && now() - start < 2) {
        EXPECT_FALSE(Offered(*dish()->soyaSauce));
        tw.Frames(1);
    }
    EXPECT_NEAR(now() - start, 0.5, 1.5 * test::TestWorld::kFrame);
    EXPECT_EQ(tweens.ActiveCount(*dish()->soyaSauce), 0u) << "both ended on the same frame";
    ExpectAt(*dish()->soyaSauce, {4.07f, -1.6f, 0});
    EXPECT_TRUE(Offered(*dish()->soyaSauce));
    EXPECT_TRUE(ColliderOn(*dish()->soyaSauce));
    ExpectAt(*dish()->Indicator, dish()->soyaSauce->transform().position());
}

// The next dish opens in the same completion as the final button, once the garnish plate has
// left the view: a player who quits before that finds the lock closed.
TEST_F(TomatoSoupTest, NextDishOpensWithTheFinalButtonOnceTheGarnishPlateHasGone) {
    ASSERT_TRUE(PlayUntil([&] { return dish()->placements() == 5; }));
    const double emptied = now();
    while (!dish()->finalBtn->activeSelf()) {
        ASSERT_LT(now() - emptied, 5) << "no final button";
        ASSERT_FALSE(IsUnlocked(tw->settings(), unlock_keys::kWatchAd2)) << now() - emptied << " s after emptying";
        tw.Frames(1);
    }
    EXPECT_TRUE(IsUnlocked(tw->settings(), unlock_keys::kWatchAd2));
    // 0.5 s of delayed call, then the plate's 1 s on its way out.
    EXPECT_NEAR(now() - emptied, 1.5, 2 * test::TestWorld::kFrame);
    ExpectAt(*dish()->Dherink, TomatSoup::kPlateFarAway);

    // The dish selection shows the congee open; the dumplings keep their own lock.
    ASSERT_EQ(tw.LoadGameScene("1_DishSelect"), "");
    tw.Frames(1);
    const auto* locks = tw->Find("Locks")->GetComponent<RewardedVideo>();
    for (const auto& [key, open] : {std::pair{"WatchAd (2)", true}, std::pair{"WatchAd (1)", false}}) {
        for (const Ref<ui::Button>& lock : locks->rewardedBtn)
            if (lock->gameObject().name() == key) {
                EXPECT_EQ(lock->gameObject().activeSelf(), !open) << key;
            }
    }
}

// Where everything ends after a whole dish, and in which order the steps came, as the
// all-knowing player and as a first-time player following the hand.
class TomatoSoupPlayedThrough : public TomatoSoupTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TomatoSoupPlayedThrough, StepsComeInTableOrderAndEveryPieceEndsInItsSlot) {
    AutoPlayer cook(tw.world(), {.dishes = 1, .followHints = GetParam(), .print = [](const std::string&) {}});
    test::StepTrail seen{{0, 0}};
    ASSERT_TRUE(PlayToTheFinalButton(seen, cook)) << cook.stuckReason();
    const std::vector<std::pair<int, int>> expected{{0, 0}, {0, 1}, {1, 1}, {2, 1}, {2, 2}, {3, 2}, {4, 2},
                                                    {5, 2}, {6, 2}, {7, 2}, {7, 3}, {7, 4}, {8, 4}, {8, 5}};
    EXPECT_EQ(seen, expected);

    const struct {
        const std::vector<ObjectRef>& pieces;
        const ObjectRef& in;
        int order;
    } ends[] = {{dish()->tomatolistCollection, dish()->TomatoBowl, 4}, {dish()->MintCollection, dish()->Soyabowl, 4},
                {dish()->VegieCollection, dish()->Bowl, 4},            {dish()->ChickenCollection, dish()->Bowl, 4},
                {dish()->DherinkCollection, dish()->Bowl, 10}};
    for (const auto& end : ends) {
        for (const ObjectRef& piece : end.pieces) {
            SCOPED_TRACE(piece->name() + " in " + end.in->name());
            EXPECT_EQ(piece->transform().parent(), &end.in->transform());
            EXPECT_EQ(piece->GetComponent<SpriteRenderer>()->order, end.order);
            const Vec3 slot = piece->GetComponent<vegiePos>()->Pos;
            EXPECT_NEAR(piece->transform().localPosition().x, slot.x, 1e-3f);
            EXPECT_NEAR(piece->transform().localPosition().y, slot.y, 1e-3f);
        }
    }
    ExpectAt(*dish()->Spoon, TomatSoup::kSpoonAway);
    EXPECT_TRUE(dish()->SmokePrs->isPlaying());

    PlayOut(cook, 300);
    EXPECT_EQ(cook.finishedDishes(), std::vector<std::string>{"8_TomatoSoup"}) << cook.stuckReason();
}

INSTANTIATE_TEST_SUITE_P(Modes, TomatoSoupPlayedThrough, ::testing::Bool(), test::WayOfPlaying);

}  // namespace
}  // namespace ws
