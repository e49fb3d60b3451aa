#pragma once
// The scene numbers and names that the game flow compares, and the stored keys that open locked
// dishes. Everything else about the build list is scene data (assets/scenes/build.json).

#include <array>
#include <string_view>

namespace ws {

class World;

namespace scenes {
constexpr int kDishSelection = 1;
constexpr int kLoading = 10;
// The final presentation scene's next button walks this cycle.
constexpr std::array<int, 5> kDishCycle = {3, 5, 6, 7, 8};
constexpr std::string_view kMainMenu = "0.MainMenu";
constexpr std::string_view kShop = "2_ShopScene";
constexpr std::string_view kDryChiliChicken = "5_DryChilieChicken";
}  // namespace scenes

// Stored ints; each is also the object name of the lock button it opens. 1 means open.
namespace unlock_keys {
constexpr std::string_view kWatchAd1 = "WatchAd (1)";
constexpr std::string_view kWatchAd2 = "WatchAd (2)";
constexpr std::string_view kWatchAd3 = "WatchAd (3)";
}  // namespace unlock_keys

class Settings;

// Open only when the key holds exactly 1: absent, 0, 2 or anything else is locked.
bool IsUnlocked(Settings& settings, std::string_view key);
// Stores the key as open and says so in the debug log once the store has it.
void Unlock(World& world, std::string_view key);

}  // namespace ws
