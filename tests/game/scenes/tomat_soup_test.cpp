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
#include "game/interaction/drag_component.h"
#include "game/interaction/hint_pointer.h"
#include "game/interaction/vegie_pos.h"
#include "game/scenes/tomat_soup.h"
#include "game/state/game_manager.h"
#include "game/state/scene_catalogue.h"
#include "platform/engine/camera.h"
#include "platform/engine/game_object.h"
#include "platform/engine/physics2d/collider2d.h"
#include "platform/engine/services.h"
#include "platform/engine/world.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/ui/button.h"
#include "platform/services/analytics/recording_analytics.h"
#include "tests/support/test_input.h"
#include "tests/support/test_world.h"

namespace ws {
namespace {

class OnlineReachability : public ReachabilityService {
public:
    Reachability Current() override { return Reachability::ViaLocalNetwork; }
};

bool ColliderOn(const GameObject& object) {
    const auto* collider = object.GetComponent<Collider2D>();
    return collider && collider->enabled();
}

bool Offered(const GameObject& object) {
    const auto* drag = object.GetComponent<DragComponent>();
    return drag && drag->AllowToDrag;
}

Vec2 At(const GameObject& object) {
    const Vec3 p = object.transform().position();
    return {p.x, p.y};
}

// Every sprite of an object and of everything below it.
void SpritesBelow(const GameObject& object, std::vector<const SpriteRenderer*>& out) {
    for (const SpriteRenderer* sprite : object.GetComponents<SpriteRenderer>()) out.push_back(sprite);
    for (const Transform* child : object.transform().children()) SpritesBelow(child->gameObject(), out);
}

void ExpectAt(const GameObject& object, Vec3 where) {
    const Vec3 p = object.transform().position();
    EXPECT_NEAR(p.x, where.x, 1e-3f) << object.name();
    EXPECT_NEAR(p.y, where.y, 1e-3f) << object.name();
}

class TomatoSoupTest : public ::testing::Test {
protected:
    void SetUp() override {
        ProvideAnalytics(tw.world(), std::make_shared<RecordingAnalytics>());
        tw->Provide<ReachabilityService>(std::make_shared<OnlineReachability>());
        ASSERT_EQ(tw.LoadGameScene("8_TomatoSoup"), "");
        tw.Frames(1);
        soup = TomatSoup::instance.get();
        ASSERT_NE(soup, nullptr);
    }

    // The automated player plays until `done` holds, and stops before acting on that frame;
    // false if it did not get there within `limit` game seconds.
    template <class F>
    bool PlayUntil(F done, AutoPlayer& player, double limit = 150) {
        const double start = tw->time().time;
        while (!done()) {
            if (tw->time().time - start > limit || player.BeforeFrame() != AutoPlayer::State::Playing) return false;
            tw.Frames(1);
        }
        return true;
    }
    template <class F>
    bool PlayUntil(F done) {
        return PlayUntil(done, knowing);
    }

    // Carries the offered masher, grabbed where it stands, until its head dips into the bowl.
    // Returns whether it dipped.
    bool DipMasher() {
        GameObject& masher = *soup->Smasher1;
        const Vec2 grip = At(masher);
        in.PressAt(grip);
        in.Hold(20);  // it stands upright while held
        const Vec3 head = Contact().transform().position();
        const Vec2 into = At(*soup->ColliderToBeActive) + (grip - Vec2{head.x, head.y});
        for (int i = 1; i <= 40 && masher.activeSelf(); ++i) in.DragTo(grip + (into - grip) * (static_cast<float>(i) / 40), 1);
        in.Release();
        return !masher.activeSelf();
    }

    GameObject& Contact() { return soup->Smasher1->transform().GetChild(0)->gameObject(); }
    const HintPointer& Hint() { return *soup->Indicator->GetComponent<HintPointer>(); }
    const AudioSource& LoopChannel() { return *SoundManager::instance->loopSource; }
    bool Mashing() { return LoopChannel().isPlaying() && LoopChannel().clip == "mash_loop.wav"; }
    double Now() { return tw->time().time; }

    test::TestWorld tw;
    test::TestInput in{tw};
    AutoPlayer knowing{tw.world(), {.print = [](const std::string&) {}}};
    TomatSoup* soup = nullptr;
};

TEST_F(TomatoSoupTest, FirstFrameRaisesTheFlagAndEverythingStillToComeWaitsOutsideEveryView) {
    EXPECT_TRUE(GameManager::Instance().TomatoSauce);
    EXPECT_EQ(soup->steps(), 0);
    EXPECT_EQ(soup->placements(), 0);
    EXPECT_FALSE(soup->finalBtn->activeSelf());
    EXPECT_FALSE(soup->Smasher2->activeSelf());
    EXPECT_EQ(soup->tomatoPasteLayer->color.a, 0);
    EXPECT_EQ(soup->MintLayer->color.a, 0);

    // Nothing that slides in later shows at the edges of a tablet or a long phone.
    for (const ScreenSize screen : {ScreenSize{1600, 1200}, ScreenSize{1920, 1080}, ScreenSize{2520, 1080}}) {
        Camera::SetScreen(tw.world(), screen);
        const Rect view = Camera::MainView(tw.world()).visibleArea();
        for (const ObjectRef& o : {soup->tomatoPlate, soup->Smasher1, soup->Soyabowl, soup->soyaSauce, soup->Viniger,
                                   soup->MintPLate, soup->Stove, soup->oil, soup->SOyaMain, soup->TomatoMain, soup->Bowl,
                                   soup->vegiePlate, soup->ChickenPLate, soup->Spoon, soup->Dherink}) {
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
    ASSERT_TRUE(PlayUntil([&] { return Offered(*soup->Smasher1); }));
    EXPECT_EQ(soup->placements(), 1);
    EXPECT_TRUE(Hint().shown()) << "the masher is the next thing to take";
    ExpectAt(*soup->Indicator, soup->Smasher1->transform().position());

    ASSERT_TRUE(DipMasher());
    const double dipped = Now();
    EXPECT_TRUE(soup->Smasher2->activeSelf());
    EXPECT_FALSE(Hint().shown()) << "nothing to do while the masher works";
    EXPECT_FALSE(ColliderOn(Contact()));
    // The mashing loop lasts exactly the paste's fade; the masher flies out only after it.
    while (Now() - dipped < 2.9) {
        tw.Frames(1);
        ASSERT_TRUE(Mashing()) << Now() - dipped << " s into the mash";
        ASSERT_TRUE(soup->Smasher2->activeSelf());
    }
    tw.Step(0.15);
    EXPECT_FALSE(LoopChannel().isPlaying());
    EXPECT_EQ(soup->tomatoPasteLayer->color.a, 1);
    EXPECT_FALSE(soup->Smasher2->activeSelf());
    ASSERT_TRUE(soup->Smasher1->activeSelf());
    EXPECT_LT(soup->Smasher1->transform().position().x, TomatSoup::kMasherAway.x - 1) << "still on its way out";
    tw.Step(1);
    ExpectAt(*soup->Smasher1, TomatSoup::kMasherAway);

    // The second bowl fills and the mint is tipped in; the masher is still switched off.
    ASSERT_TRUE(PlayUntil([&] { return soup->placements() == 2; }));
    EXPECT_FALSE(ColliderOn(Contact()));
    const auto back = [&] {
        const Vec3 p = soup->Smasher1->transform().position();
        return std::abs(p.x - TomatSoup::kToolSpot.x) < 1e-3f && std::abs(p.y - TomatSoup::kToolSpot.y) < 1e-3f;
    };
    ASSERT_TRUE(PlayUntil(back));
    EXPECT_TRUE(ColliderOn(Contact()));
    EXPECT_TRUE(Hint().shown());
    ASSERT_TRUE(DipMasher());
    EXPECT_TRUE(Mashing());
    tw.Step(3.1);
    EXPECT_EQ(soup->MintLayer->color.a, 1);
    EXPECT_FALSE(LoopChannel().isPlaying());
    EXPECT_FALSE(ColliderOn(Contact())) << "no third mash";
    tw.Step(1.6);
    ExpectAt(*soup->Soyabowl, TomatSoup::kBowlAway);
    EXPECT_TRUE(tw.log().Contains("TillWorkDonw"));
    EXPECT_EQ(soup->steps(), 2);
}

// After the first mash the controller moves the soy bottle while the bottle slides itself in:
// two moves from the same frame, both half a second, the bottle's own having the last word.
TEST_F(TomatoSoupTest, SoyBottleTakesTwoMovesAtOnceAndIsOfferedWhereItsOwnSlideEnds) {
    Tweens& tweens = tw->tweens();
    ASSERT_TRUE(PlayUntil([&] { return tweens.ActiveCount(*soup->soyaSauce) > 0; }));
    EXPECT_EQ(tweens.ActiveCount(*soup->soyaSauce), 2u);
    ExpectAt(*soup->Soyabowl, TomatSoup::kBowlSpot);
    EXPECT_TRUE(ColliderOn(*soup->ColliderToBeActive));
    EXPECT_EQ(soup->Smasher2->GetComponent<ParticlePlayer>()->PlayableP.get(), soup->SoyaPas.get());
    const double start = Now();
    while (tweens.ActiveCount(*soup->soyaSauce) == 2 && Now() - start < 2) {
        EXPECT_FALSE(Offered(*soup->soyaSauce));
        tw.Frames(1);
    }
    EXPECT_NEAR(Now() - start, 0.5, 1.5 * test::TestWorld::kFrame);
    EXPECT_EQ(tweens.ActiveCount(*soup->soyaSauce), 0u) << "both ended on the same frame";
    ExpectAt(*soup->soyaSauce, {4.07f, -1.6f, 0});
    EXPECT_TRUE(Offered(*soup->soyaSauce));
    EXPECT_TRUE(ColliderOn(*soup->soyaSauce));
    ExpectAt(*soup->Indicator, soup->soyaSauce->transform().position());
}

// The next dish opens in the same completion as the final button, once the garnish plate has
// left the view: a player who quits before that finds the lock closed.
TEST_F(TomatoSoupTest, NextDishOpensWithTheFinalButtonOnceTheGarnishPlateHasGone) {
    ASSERT_TRUE(PlayUntil([&] { return soup->placements() == 5; }));
    const double emptied = Now();
    while (!soup->finalBtn->activeSelf()) {
        ASSERT_LT(Now() - emptied, 5) << "no final button";
        ASSERT_FALSE(IsUnlocked(tw->settings(), unlock_keys::kWatchAd2)) << Now() - emptied << " s after emptying";
        tw.Frames(1);
    }
    EXPECT_TRUE(IsUnlocked(tw->settings(), unlock_keys::kWatchAd2));
    // 0.5 s of delayed call, then the plate's 1 s on its way out.
    EXPECT_NEAR(Now() - emptied, 1.5, 2 * test::TestWorld::kFrame);
    ExpectAt(*soup->Dherink, TomatSoup::kPlateFarAway);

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
    AutoPlayer player(tw.world(), {.dishes = 1, .followHints = GetParam(), .print = [](const std::string&) {}});
    std::vector<std::pair<int, int>> seen{{0, 0}};
    ASSERT_TRUE(PlayUntil([&] {
        const std::pair<int, int> now{soup->steps(), soup->placements()};
        if (now != seen.back()) seen.push_back(now);
        return soup->finalBtn->activeSelf();
    }, player)) << player.stuckReason();
    const std::vector<std::pair<int, int>> expected{{0, 0}, {0, 1}, {1, 1}, {2, 1}, {2, 2}, {3, 2}, {4, 2},
                                                    {5, 2}, {6, 2}, {7, 2}, {7, 3}, {7, 4}, {8, 4}, {8, 5}};
    EXPECT_EQ(seen, expected);

    const struct {
        const std::vector<ObjectRef>& pieces;
        const ObjectRef& in;
        int order;
    } ends[] = {{soup->tomatolistCollection, soup->TomatoBowl, 4}, {soup->MintCollection, soup->Soyabowl, 4},
                {soup->VegieCollection, soup->Bowl, 4},            {soup->ChickenCollection, soup->Bowl, 4},
                {soup->DherinkCollection, soup->Bowl, 10}};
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
    ExpectAt(*soup->Spoon, TomatSoup::kSpoonAway);
    EXPECT_TRUE(soup->SmokePrs->isPlaying());

    while (player.BeforeFrame() == AutoPlayer::State::Playing && Now() < 300) tw.Frames(1);
    EXPECT_EQ(player.finishedDishes(), std::vector<std::string>{"8_TomatoSoup"}) << player.stuckReason();
}

INSTANTIATE_TEST_SUITE_P(Modes, TomatoSoupPlayedThrough, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& mode) { return mode.param ? "FollowingHints" : "KnowingEverything"; });

}  // namespace
}  // namespace ws
