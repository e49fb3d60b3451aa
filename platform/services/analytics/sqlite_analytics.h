#pragma once
// The analytics service of this build: every event goes to a local, append-only SQLite store,
// <data dir>/analytics.sqlite, one row per event with its name and parameters exactly as sent,
// the game and wall-clock time, the run and its sequence number within the run, and the verdict
// of a typical hosted service (see event_rules.h).
//
// Events are buffered and written one transaction per batch: at the end of every frame, when
// the app is paused, when kBatchSize events are waiting, and on destruction. Each commit reaches
// the disk before it returns (write-ahead log, full sync), so a killed process loses at most
// the batch it had not written yet, and the file stays readable. A file SQLite finds is not a
// database or is corrupt, or one of another schema, is moved aside to
// analytics.sqlite.corrupt-<time> with one error line and a fresh store starts. A file that
// cannot be opened for any other reason (a full disk, a read-only folder, another copy of the
// game holding it) is left as it is and tried again on the next start. When no file can be
// used, or a write fails, the events of the rest of the run are dropped, and the log says so
// once.
//
// Main thread only, apart from the dependency check's answer (see analytics.h).

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/log.h"
#include "platform/engine/time.h"
#include "platform/services/analytics/analytics.h"
#include "platform/services/sqlite_util.h"

struct sqlite3;
struct sqlite3_stmt;

namespace ws {

class SqliteAnalytics : public AnalyticsService {
public:
    static constexpr const char* kFileName = "analytics.sqlite";
    static constexpr size_t kBatchSize = 64;

    // Opens or creates the store and starts a new run in it. The log and the clock (the world's
    // time, for each event's game time) must outlive the service.
    SqliteAnalytics(const std::filesystem::path& dataDir, Log& log, const Time& clock);
    // Writes what is buffered and waits for answers still running.
    ~SqliteAnalytics() override;
    SqliteAnalytics(const SqliteAnalytics&) = delete;
    SqliteAnalytics& operator=(const SqliteAnalytics&) = delete;

    void CheckDependencies(std::function<void(DependencyStatus)> answer) override;
    void SetCollectionEnabled(bool enabled) override;
    bool collectionEnabled() const { return collectionEnabled_; }
    using AnalyticsService::LogEvent;
    void LogEvent(std::string_view name, const AnalyticsParams& params) override;
    void Flush() override;

    // This run's id in the store (1, 2, 3, ... over the file's life); 0 while nothing is stored.
    int64_t runId() const { return runId_; }
    size_t buffered() const { return buffer_.size(); }

private:
    struct Row {
        int64_t seq;
        std::string name;
        std::string params;  // JSON object
        double gameTime;
        std::string wallTime;
        bool accepted;
        std::string reason;
    };

    static sqlite3* OpenFile(const std::filesystem::path& file, sqlite3_stmt** insert, sqlite::StoreFault* fault,
                             std::string* why);
    void StartRun();
    void Close();
    void AssertMainThread() const;

    Log& log_;
    const Time& clock_;
    std::filesystem::path file_;
    sqlite3* db_ = nullptr;  // null while nothing is stored
    sqlite3_stmt* insert_ = nullptr;
    int64_t runId_ = 0;
    int64_t nextSeq_ = 1;
    std::vector<Row> buffer_;
    std::atomic<bool> collectionEnabled_{true};
    std::vector<std::thread> answers_;
    std::thread::id mainThread_;
};

// Prints the store in <data dir> as JSON lines, one event a line in the order they were sent:
// {"run", "seq", "time" (wall clock, UTC), "game_time", "name", "params", "accepted", "reason"}.
// "reason" is null for accepted events. No store yet prints nothing. False with the reason in
// `error` when the store cannot be read.
bool DumpAnalytics(const std::filesystem::path& dataDir, std::ostream& out, std::string* error = nullptr);

}  // namespace ws
