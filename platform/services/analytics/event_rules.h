#pragma once
// Whether a typical hosted analytics service would take an event. The game sends free-text
// names on purpose; the verdict shows the studio which of them such a service would drop.
//
// Names (of events and of parameters): ASCII letters, digits and underscores, starting with a
// letter, at most 40 characters. At most 25 parameters, each name once. Text values: valid
// UTF-8 of at most 100 characters; real values: finite.

#include <string>
#include <string_view>

#include "platform/services/analytics/analytics.h"

namespace ws {

struct EventVerdict {
    bool accepted = true;
    std::string reason;  // every rule broken, "; "-separated; empty when accepted
};

EventVerdict JudgeEvent(std::string_view name, const AnalyticsParams& params);

}  // namespace ws
