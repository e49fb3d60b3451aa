#pragma once
// The one rule the analytics code follows across threads: the service and the debug log are
// main-thread only, so work arriving on another thread (an ad network's callback) is handed to
// the main thread and runs at the start of the next frame. The queue is FIFO, so what one thread
// sends arrives in the order it was sent.

#include <utility>

#include "platform/engine/world.h"

namespace ws::analytics_detail {

// `action` must own what it needs (no views into the caller's strings): off the main thread it
// runs after the caller has returned.
template <class F>
void OnMainThread(World& world, F&& action) {
    if (world.mainThread().IsMainThread()) {
        action();
    } else {
        world.mainThread().Post(std::forward<F>(action));
    }
}

}  // namespace ws::analytics_detail
