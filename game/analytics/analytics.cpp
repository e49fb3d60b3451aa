/*
 * Turns game-flow calls into analytics events. Each sending method copies its text into a
 * callable, and WithService hands that to the main thread, where the service is looked up and the
 * event sent. The remaining methods have empty bodies.
 */
#include "game/analytics/analytics.h"

#include <string>

#include "game/analytics/main_thread_call.h"
#include "platform/services/analytics/analytics.h"

namespace ws {

namespace {
// Runs `send` with the world's service on the main thread; nothing without a service.
template <class F>
void WithService(World& world, F send) {
    // The world is captured by reference, so it must still exist when a handed-over call runs;
    // `send` is moved in because this frame may be gone by then.
    analytics_detail::OnMainThread(world, [&world, send = std::move(send)] {
        if (AnalyticsService* service = world.Service<AnalyticsService>()) send(*service);
    });
}
}  // namespace

void Analytics::initialize(bool) {}

void Analytics::LogEvent(World& world, std::string_view eventCategory, std::string_view eventName,
                         float value) {
    // The views may point at text that dies once the caller returns, hence the owned copies.
    WithService(world, [category = std::string(eventCategory), name = std::string(eventName),
                        value](AnalyticsService& s) {
        s.LogEvent(category, {{name, static_cast<double>(value)}});
    });
}

void Analytics::LogLevelStart(World& world, std::string_view SceneSequnce) {
    WithService(world,
                [sequence = std::string(SceneSequnce)](AnalyticsService& s) { s.LevelStart(sequence); });
}

void Analytics::LogGamePlay(World& world, std::string_view SceneSequnce) {
    WithService(world, [sequence = std::string(SceneSequnce)](AnalyticsService& s) {
        // One callable sends both, so the order holds: "3" gives Level_Play_3, then LevelUp("3").
        s.LogEvent("Level_Play_" + sequence);
        s.LevelUp(sequence);
    });
}

void Analytics::LogLevelComplete(World& world, std::string_view SceneSequnce) {
    WithService(world, [sequence = std::string(SceneSequnce)](AnalyticsService& s) {
        s.LogEvent("Level_Complete_" + sequence);
    });
}

void Analytics::rewardedVideoFailed(std::string_view, int) {}
void Analytics::rewardGivenToUser(std::string_view, int) {}
void Analytics::GameOver() {}

}  // namespace ws
