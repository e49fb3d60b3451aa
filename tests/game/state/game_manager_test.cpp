// The shared game state, created on first use and fresh for each run, and the unlock keys.

#include <gtest/gtest.h>

#include <optional>

#include "game/state/game_manager.h"
#include "game/state/scene_catalogue.h"
#include "tests/support/test_world.h"

namespace ws {
namespace {

// Checks which game state lasts through a scene load and which ends with the run, and what stored
// value opens a dish. Each TestWorld stands for one run: building a second one after the first is
// gone puts both the instance's fields and the static activeReward back to their start values. The
// unlock tests read and write through the world's settings, asking before and after Unlock.
TEST(GameManager, OneInstanceForTheRunAndFreshStartValuesForANewOne) {
    {
        test::TestWorld tw;
        GameManager& first = GameManager::Instance();
        first.sceneNumber2 = 6;
        first.ChowinBool = true;
        GameManager::activeReward = 2;
        EXPECT_EQ(&GameManager::Instance(), &first);
        EXPECT_EQ(GameManager::Instance().sceneNumber2, 6);
        ASSERT_EQ(tw.LoadSceneJson("Shop", R"({ "objects": [] })"), "");
        EXPECT_EQ(GameManager::Instance().sceneNumber2, 6) << "a scene load keeps it";
    }
    // The inner scope has to close before this line, so that the first world is gone when the
    // second is built. The reference taken there is not used past its brace.
    test::TestWorld next;  // a new run
    EXPECT_EQ(GameManager::Instance().sceneNumber2, 0);
    EXPECT_FALSE(GameManager::Instance().ChowinBool);
    EXPECT_EQ(GameManager::activeReward, 0);
}

TEST(GameManager, ClearingTheDishFlagsClearsAllSeven) {
    test::TestWorld tw;
    GameManager& g = GameManager::Instance();
    g.ChowinBool = g.Chowin1Bool = g.TomatoSauce = g.DryChicken = g.DumplingBool = g.CongeeBool =
        g.shopScene = true;
    g.Adbool = true;
    g.ClearDishFlags();
    EXPECT_FALSE(g.ChowinBool || g.Chowin1Bool || g.TomatoSauce || g.DryChicken || g.DumplingBool ||
                 g.CongeeBool || g.shopScene);
    EXPECT_TRUE(g.Adbool) << "only the dish flags";
}

struct UnlockCase {
    std::optional<int> stored;
    bool open;
};

class UnlockKeys : public ::testing::TestWithParam<UnlockCase> {};

TEST_P(UnlockKeys, OnlyOneOpensADish) {
    test::TestWorld tw;
    // With nullopt nothing is written, so a missing key is tested apart from a stored 0.
    if (GetParam().stored) tw->settings().SetInt(unlock_keys::kWatchAd2, *GetParam().stored);
    EXPECT_EQ(IsUnlocked(tw->settings(), unlock_keys::kWatchAd2), GetParam().open);
    Unlock(tw.world(), unlock_keys::kWatchAd2);
    // The key is spelled out to pin the stored name, since a changed constant would no longer find
    // values saved earlier.
    EXPECT_EQ(tw->settings().GetInt("WatchAd (2)"), 1);
    EXPECT_TRUE(IsUnlocked(tw->settings(), "WatchAd (2)"));
    EXPECT_TRUE(tw.log().Contains("unlock: \"WatchAd (2)\" is open", LogLevel::Debug));
}

// The 2 shows that the check is for exactly 1, not for any nonzero value.
INSTANTIATE_TEST_SUITE_P(StoredValues, UnlockKeys,
                         ::testing::Values(UnlockCase{std::nullopt, false}, UnlockCase{0, false},
                                           UnlockCase{1, true}, UnlockCase{2, false}));

}  // namespace
}  // namespace ws
