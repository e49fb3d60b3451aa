/*
 * Keeps a list of distinct reset functions and runs them in registration order.
 */
#include "platform/engine/static_state.h"

#include <algorithm>
#include <vector>

namespace ws {

namespace {
std::vector<StaticReset>& Resets() {
    // Built on first use, so registering during static initialisation works.
    static std::vector<StaticReset> resets;
    return resets;
}
}  // namespace

void RegisterStaticReset(StaticReset reset) {
    auto& r = Resets();
    if (std::find(r.begin(), r.end(), reset) == r.end()) r.push_back(reset);
}

void ResetStaticState() {
    for (StaticReset reset : Resets()) reset();
}

}  // namespace ws
