#pragma once
// Opening an address for the player (a rate button, a promoted title): where the device cannot
// open it (no opener, nothing to open it with, an address it refuses) the player is told in a
// toast rather than left wondering why nothing happened.

#include <string_view>

namespace ws {

class World;

constexpr const char* kCannotOpenLink = "This device could not open the link.";

// True when the system took the address.
bool OpenLinkForPlayer(World& world, std::string_view url);

}  // namespace ws
