#pragma once
// An analytics service that keeps the events in memory, in order, for tests of game code.
// Dependency checks are held until the test answers them, each then on a thread of its own, so
// a test decides when the answer comes and still sees it arrive off the main thread.

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/services/analytics/analytics.h"

namespace ws {

struct RecordedEvent {
    std::string name;
    AnalyticsParams params;
    bool operator==(const RecordedEvent&) const = default;
};

class RecordingAnalytics : public AnalyticsService {
public:
    RecordingAnalytics();

    void CheckDependencies(std::function<void(DependencyStatus)> answer) override;
    void SetCollectionEnabled(bool enabled) override;
    using AnalyticsService::LogEvent;
    void LogEvent(std::string_view name, const AnalyticsParams& params) override;

    // Runs every held answer with `status`, each on a new thread, and returns once all have run.
    void AnswerDependencyChecks(DependencyStatus status = DependencyStatus::Available);
    size_t pendingDependencyChecks() const { return pending_.size(); }

    bool collectionEnabled() const { return collectionEnabled_; }
    const std::vector<RecordedEvent>& events() const { return events_; }
    std::vector<std::string> names() const;
    void Clear() { events_.clear(); }

private:
    void AssertMainThread() const;

    std::vector<RecordedEvent> events_;
    std::vector<std::function<void(DependencyStatus)>> pending_;
    std::atomic<bool> collectionEnabled_{true};
    std::thread::id mainThread_;
};

}  // namespace ws
