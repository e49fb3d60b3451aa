#pragma once
// The load status of one ad format. The only test the game makes on a status is whether it is
// Loading: a format's Load does nothing while it is.

namespace ws {

enum class AdsLoadingStatus : int {
    NotLoaded = 0,
    Loading = 1,
    Loaded = 2,
    NoInventory = 3,
};

}  // namespace ws
