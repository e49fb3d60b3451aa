#pragma once
// The game-flow events. Without an analytics service in the world every operation does nothing.
//
//   LogLevelStart("MainMenu")      level_start {level_name: "MainMenu"}
//   LogGamePlay(A)                 "Level_Play_" + A, then level_up {level: A}
//   LogLevelComplete(A)            "Level_Complete_" + A
//   LogEvent(category, name, v)    category {name: v as a real number}
//
// Meant for the main thread; like LogHelper, a call from another thread is handed to it.

#include <string_view>

namespace ws {

class World;

class Analytics {
public:
    static void initialize(bool val);  // nothing to do: the service comes up with FirebaseInit
    static void LogEvent(World& world, std::string_view eventCategory, std::string_view eventName,
                         float value);
    static void LogLevelStart(World& world, std::string_view SceneSequnce);
    static void LogGamePlay(World& world, std::string_view SceneSequnce);
    static void LogLevelComplete(World& world, std::string_view SceneSequnce);
    // Kept for the callers authored against them; they send nothing.
    static void rewardedVideoFailed(std::string_view scene, int value);
    static void rewardGivenToUser(std::string_view scene, int value);
    static void GameOver();
};

}  // namespace ws
