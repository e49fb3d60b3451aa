#pragma once
// The app's page in the store, opened by the rate buttons. The address is a stored setting so a
// build for another store (or a test) can point it elsewhere; without one it is the default
// listing built from the store's prefix and the game's own identifier.

#include <string>
#include <string_view>

namespace ws {

class Settings;
class World;

namespace store_listing {
constexpr std::string_view kSettingKey = "StoreListingUrl";
constexpr std::string_view kPrefix = "https://play.google.com/store/apps/details?id=";
constexpr std::string_view kAppId = "com.wokstreet.game";

// The stored address, or the default listing when none is stored.
std::string Address(Settings& settings);
// Opens the address with the system's URL opener; false, with a warning in the log and a toast
// for the player, when there is no opener or it cannot open the address (anything but http or
// https, or nothing on the device to open it with).
bool Open(World& world);
}  // namespace store_listing

}  // namespace ws
