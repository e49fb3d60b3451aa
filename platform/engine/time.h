#pragma once
// Game time (scaled) and real time (not), as the frame loop advances them.

#include <cstdint>

namespace ws {

struct Time {
    double time = 0;                // game seconds since start, scaled
    double deltaTime = 0;           // game seconds of this frame
    double unscaledTime = 0;        // real seconds since start, as the clock reports them
    double unscaledDeltaTime = 0;
    double fixedDeltaTime = 0.02;   // game seconds per fixed step (a project setting)
    double fixedTime = 0;           // game time of the last fixed step
    double maximumDeltaTime = 1.0 / 3.0;  // a hitch never advances the game by more than this
    float timeScale = 1;
    uint64_t frameCount = 0;
};

}  // namespace ws
