/*
 * Keeps logged events in a vector and parks dependency callbacks until AnswerDependencyChecks
 * releases them, with assertions tying these calls to the constructing thread.
 */
#include "platform/services/analytics/recording_analytics.h"

#include <cassert>

namespace ws {

RecordingAnalytics::RecordingAnalytics() : mainThread_(std::this_thread::get_id()) {}

void RecordingAnalytics::AssertMainThread() const {
    assert(std::this_thread::get_id() == mainThread_ && "analytics used off the main thread");
}

void RecordingAnalytics::CheckDependencies(std::function<void(DependencyStatus)> answer) {
    AssertMainThread();
    if (answer) pending_.push_back(std::move(answer));
}

// Not asserted, since a dependency answer may call it from its own thread; the flag is atomic for
// that reason.
void RecordingAnalytics::SetCollectionEnabled(bool enabled) { collectionEnabled_ = enabled; }

void RecordingAnalytics::LogEvent(std::string_view name, const AnalyticsParams& params) {
    AssertMainThread();
    if (collectionEnabled_) events_.push_back({std::string(name), params});
}

void RecordingAnalytics::AnswerDependencyChecks(DependencyStatus status) {
    AssertMainThread();
    std::vector<std::function<void(DependencyStatus)>> answers;
    // Emptying the list first means each callback is answered once.
    answers.swap(pending_);
    // Joining inside the loop runs the answers one at a time, in request order, and keeps the
    // captured references valid.
    for (auto& answer : answers) std::thread([&] { answer(status); }).join();
}

std::vector<std::string> RecordingAnalytics::names() const {
    std::vector<std::string> result;
    result.reserve(events_.size());
    for (const RecordedEvent& e : events_) result.push_back(e.name);
    return result;
}

}  // namespace ws
