/*
 * Maps linear progress to eased progress with one closed formula per curve, keeping no state, so a
 * value depends only on the curve and `t`.
 */
#include <cmath>

#include "platform/engine/tween.h"

namespace ws {

namespace {
constexpr float kBack = 1.70158f;
constexpr float kBack1 = kBack + 1.0f;

// Four parabolas that meet at 1, where the bounce touches its target; their low points in between
// are 0.75, 0.9375 and 0.984375.
float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}
}  // namespace

float EaseValue(Ease ease, float t) {
    // Exact ends whatever the curve: a tween's last step lands on its target.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2 - t);
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: {
            const float u = 1 - t;
            return 1 - u * u * u;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4 * t * t * t;
            const float u = 1 - t;
            return 1 - 4 * u * u * u;
        }
        case Ease::InSine: return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine: return std::sin(t * kPi / 2);
        case Ease::InOutSine: return (1 - std::cos(t * kPi)) / 2;
        // Dips below zero first: t = 0.5 gives about -0.09.
        case Ease::InBack: return t * t * (kBack1 * t - kBack);
        case Ease::OutBack: {
            const float u = t - 1;
            // The mirror image of InBack, passing the target to about 1.09 at t = 0.5.
            return 1 + u * u * (kBack1 * u + kBack);
        }
        case Ease::OutBounce: return OutBounce(t);
        case Ease::OutElastic:
            // A sine that dies away around 1: near t = 0 it is -1, so the curve starts at 0, and
            // at t = 0.15 it peaks near 1.35.
            return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * kPi / 3)) + 1;
    }
    return t;
}

}  // namespace ws
