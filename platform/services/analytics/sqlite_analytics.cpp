/*
 * Stores analytics events in a SQLite file and can print them back as lines of JSON. The
 * constructor opens the file and adds a row for the run; LogEvent then judges each event, stamps
 * it and buffers it, and Flush writes the buffer in one transaction. A null db_ is the shared sign
 * that the store is unusable: events are dropped and dependency checks answer StoreUnavailable.
 * Logging, flushing and destruction belong to the constructing thread. DumpAnalytics needs no
 * service object and opens the file read-only by itself.
 */
#include "platform/services/analytics/sqlite_analytics.h"

#include <sqlite3.h>

#include <cassert>
#include <chrono>
#include <ctime>
#include <nlohmann/json.hpp>
#include <ostream>
#include <system_error>

#include "platform/services/analytics/event_rules.h"
#include "platform/services/sqlite_util.h"

namespace ws {

namespace fs = std::filesystem;
using sqlite::BindText;
using sqlite::ColumnText;
using sqlite::ErrorOf;
using sqlite::Exec;
using sqlite::QueryText;
using sqlite::StoreFault;

namespace {

// Version 1 of the file. Rows are only ever added: the triggers refuse changes and deletions,
// so what a run stored stays as it was sent.
constexpr int kSchemaVersion = 1;
// The version is set in the same transaction as the tables, so a file has both or neither. It is
// spelled out in the SQL as well, so a change of kSchemaVersion must change user_version here too;
// DumpAnalytics refuses any other number.
const sqlite::StoreSchema kSchema{
    kSchemaVersion,
    "BEGIN;"
    "CREATE TABLE runs ("
    "  id INTEGER PRIMARY KEY,"
    "  started TEXT NOT NULL"  // wall clock, UTC
    ");"
    "CREATE TABLE events ("
    "  id INTEGER PRIMARY KEY,"  // insertion order over all runs
    "  run INTEGER NOT NULL REFERENCES runs (id),"
    "  seq INTEGER NOT NULL,"  // 1, 2, 3, ... within the run
    "  name TEXT NOT NULL,"
    "  params TEXT NOT NULL,"  // a JSON object
    "  game_time REAL NOT NULL,"
    "  wall_time TEXT NOT NULL,"
    "  accepted INTEGER NOT NULL CHECK (accepted IN (0, 1)),"
    "  reason TEXT"  // why a hosted service would drop it; null when accepted
    ");"
    "CREATE TRIGGER events_append_only_update BEFORE UPDATE ON events "
    "  BEGIN SELECT RAISE(ABORT, 'analytics events are append-only'); END;"
    "CREATE TRIGGER events_append_only_delete BEFORE DELETE ON events "
    "  BEGIN SELECT RAISE(ABORT, 'analytics events are append-only'); END;"
    "PRAGMA user_version = 1;"
    "COMMIT;",
    "SELECT id, started FROM runs LIMIT 0;"
    "SELECT id, run, seq, name, params, game_time, wall_time, accepted, reason FROM events LIMIT 0;"};
// The placeholder numbers must match the bind calls in Flush.
constexpr const char* kInsert =
    "INSERT INTO events (run, seq, name, params, game_time, wall_time, accepted, reason) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)";

const std::string kDropped = "; events of this run are not stored";

// "2024-05-01T12:34:56.789Z"
std::string WallClockNow() {
    using namespace std::chrono;
    // Seconds and milliseconds come from this one reading, so they cannot disagree: 1700000000789
    // ms gives that second and 789.
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[40];
    const size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    std::snprintf(text + n, sizeof text - n, ".%03dZ", static_cast<int>(millis));
    return text;
}

// Text that is not UTF-8 cannot go into JSON as it is; it is kept with replacement characters
// (the verdict says the value was not valid).
std::string ParamsJson(const AnalyticsParams& params) {
    // A repeated parameter name leaves one key with the value sent last; JudgeEvent sees the
    // original list and still reports the repeat.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const AnalyticsParam& p : params)
        std::visit([&](const auto& value) { object[p.name] = value; }, p.value);
    // The library writes a NaN or an infinity as null, so the row's reason is what tells it from
    // an ordinary value.
    return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

SqliteAnalytics::SqliteAnalytics(const fs::path& dataDir, Log& log, const Time& clock)
    : log_(log), clock_(clock), file_(dataDir / kFileName), mainThread_(std::this_thread::get_id()) {
    buffer_.reserve(kBatchSize);
    std::error_code ec;
    // With an empty dataDir there is no folder to create, and file_ is then relative to the
    // working directory.
    if (!dataDir.empty()) fs::create_directories(dataDir, ec);
    if (ec) {
        log_.Error("analytics: cannot create the data folder " + dataDir.string() + " (" + ec.message() + ")" +
                   kDropped);
        return;
    }

    std::string why;
    StoreFault fault = StoreFault::Unavailable;
    db_ = OpenFile(file_, &insert_, &fault, &why);
    if (!db_ && fault == StoreFault::InUse) {
        // Another running copy of the game holds it: the file is fine and stays where it is.
        log_.Error("analytics: " + file_.string() + " is in use by another process (" + why + ")" + kDropped);
        return;
    }
    if (!db_ && fault == StoreFault::Unavailable) {
        // Most likely a full disk or a folder that cannot be written: the file is fine.
        log_.Error("analytics: cannot open " + file_.string() + " (" + why +
                   "); it is left as it is and tried again next start" + kDropped);
        return;
    }
    // Only the remaining kind of fault moves the file, because the two above concern a file that
    // is still good. The old file is kept under another name, and the new store starts without its
    // events.
    if (!db_) {
        fs::path aside;
        std::string moveWhy;
        if (!sqlite::MoveAside(file_, &aside, &moveWhy)) {
            log_.Error("analytics: " + file_.string() + " cannot be used (" + why + ") and cannot be moved aside (" +
                       moveWhy + ")" + kDropped);
            return;
        }
        std::string freshWhy;
        db_ = OpenFile(file_, &insert_, &fault, &freshWhy);
        if (!db_) {
            log_.Error("analytics: " + file_.string() + " cannot be used (" + why + "); moved it to " +
                       aside.string() + ", but a fresh file failed too (" + freshWhy + ")" + kDropped);
            return;
        }
        log_.Error("analytics: " + file_.string() + " cannot be used (" + why + "); moved it to " +
                   aside.string() + " and started a fresh store");
    }
    StartRun();
}

SqliteAnalytics::~SqliteAnalytics() {
    // Joining comes first because an answer may still call SetCollectionEnabled on this object. An
    // answer that waits for the main thread would therefore block here forever. Flush needs the
    // connection, so Close comes last.
    for (std::thread& t : answers_) t.join();
    Flush();
    Close();
}

sqlite3* SqliteAnalytics::OpenFile(const fs::path& file, sqlite3_stmt** insert, StoreFault* fault, std::string* why) {
    // WAL with synchronous=FULL: a commit survives a kill or a power loss, and an interrupted
    // batch is simply not in the file.
    return sqlite::OpenStore(
        file, kSchema,
        [insert](sqlite3* db) {
            // Prepared once while opening and reused for every row until Close.
            return sqlite3_prepare_v3(db, kInsert, -1, SQLITE_PREPARE_PERSISTENT, insert, nullptr) == SQLITE_OK;
        },
        fault, why);
}

// The run's row gives it its id. A file that is fine but cannot be written (a read-only disk)
// is left where it is.
void SqliteAnalytics::StartRun() {
    sqlite3_stmt* stmt = nullptr;
    bool ok = sqlite3_prepare_v2(db_, "INSERT INTO runs (started) VALUES (?1)", -1, &stmt, nullptr) == SQLITE_OK;
    const std::string started = WallClockNow();
    ok = ok && BindText(stmt, 1, started) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_DONE;
    // Finalizing is harmless when the prepare failed, since stmt is then null.
    sqlite3_finalize(stmt);
    if (!ok) {
        log_.Error("analytics: cannot start a run in " + file_.string() + " (" + ErrorOf(db_) + ")" + kDropped);
        Close();
        return;
    }
    runId_ = sqlite3_last_insert_rowid(db_);
}

void SqliteAnalytics::Close() {
    // The statement goes before the connection, because sqlite3_close refuses to close while a
    // statement is outstanding. Resetting the members lets the destructor call this again after
    // StartRun or Flush has already closed the store.
    sqlite3_finalize(insert_);
    insert_ = nullptr;
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
    runId_ = 0;
}

void SqliteAnalytics::AssertMainThread() const {
    assert(std::this_thread::get_id() == mainThread_ && "analytics used off the main thread");
}

void SqliteAnalytics::CheckDependencies(std::function<void(DependencyStatus)> answer) {
    AssertMainThread();
    if (!answer) return;
    // Decided here, so the answering thread reads nothing of the service.
    const DependencyStatus status = db_ ? DependencyStatus::Available : DependencyStatus::StoreUnavailable;
    // The thread is kept so the destructor can join it; it is not joined before then.
    answers_.emplace_back([answer = std::move(answer), status] { answer(status); });
}

// Carries no thread assertion, because a dependency answer may call it from its own thread.
void SqliteAnalytics::SetCollectionEnabled(bool enabled) { collectionEnabled_ = enabled; }

void SqliteAnalytics::LogEvent(std::string_view name, const AnalyticsParams& params) {
    AssertMainThread();
    if (!collectionEnabled_ || !db_) return;
    EventVerdict verdict = JudgeEvent(name, params);
    // Events that break the rules are stored too, along with the reason. Both times are taken now
    // rather than at the flush, and events dropped above use up no sequence number, so switching
    // collection off leaves no gap.
    buffer_.push_back(Row{nextSeq_++, std::string(name), ParamsJson(params), clock_.time, WallClockNow(),
                          verdict.accepted, std::move(verdict.reason)});
    // Bounds how much a busy frame can hold in memory before the frame's own flush.
    if (buffer_.size() >= kBatchSize) Flush();
}

void SqliteAnalytics::Flush() {
    AssertMainThread();
    if (buffer_.empty() || !db_) {
        buffer_.clear();
        return;
    }
    std::string error;
    // IMMEDIATE takes the write lock up front, so a conflict with another writer shows here and
    // not partway through the rows.
    bool ok = Exec(db_, "BEGIN IMMEDIATE", &error);
    for (size_t i = 0; ok && i < buffer_.size(); ++i) {
        const Row& row = buffer_[i];
        sqlite::StatementScope scope(insert_);
        sqlite3_bind_int64(insert_, 1, runId_);
        sqlite3_bind_int64(insert_, 2, row.seq);
        BindText(insert_, 3, row.name);
        BindText(insert_, 4, row.params);
        sqlite3_bind_double(insert_, 5, row.gameTime);
        BindText(insert_, 6, row.wallTime);
        sqlite3_bind_int(insert_, 7, row.accepted ? 1 : 0);
        if (row.accepted) sqlite3_bind_null(insert_, 8);
        else BindText(insert_, 8, row.reason);
        ok = sqlite3_step(insert_) == SQLITE_DONE;
        // Read at once, because the ROLLBACK below would replace the connection's last error.
        if (!ok) error = ErrorOf(db_);
    }
    ok = ok && Exec(db_, "COMMIT", &error);
    if (!ok) {
        // The batch is all or nothing: if the third of 5 rows fails, the first two are undone and
        // the log counts 5. When BEGIN itself failed there is nothing to roll back, and that
        // result is ignored.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        log_.Error("analytics: cannot write " + std::to_string(buffer_.size()) + " events to " + file_.string() +
                   " (" + error + "); they and the rest of this run's events are not stored");
        // With db_ null, later events return early in LogEvent, so the failure is logged once and
        // not every frame.
        Close();
    }
    buffer_.clear();
}

// Writes one object per line in insertion order over all runs. A missing or still empty file
// counts as success with no output. If reading fails midway, the lines already written stay in
// out.
bool DumpAnalytics(const fs::path& dataDir, std::ostream& out, std::string* error) {
    const fs::path file = dataDir / SqliteAnalytics::kFileName;
    std::string why;
    auto failed = [&](const std::string& reason) {
        if (error) *error = "analytics: cannot read " + file.string() + " (" + reason + ")";
        return false;
    };
    std::error_code ec;
    if (!fs::exists(file, ec)) return true;  // nothing sent yet

    sqlite3* db = sqlite::OpenReadOnly(file, &why);
    if (!db) return failed(why);
    // Closes the connection on every return path below; the statement must be finalized before
    // that happens.
    struct Closer {
        sqlite3* db;
        ~Closer() { sqlite3_close(db); }
    } closer{db};

    std::string version;
    if (!QueryText(db, "PRAGMA user_version", &version, &why)) return failed(why);
    // SQLite reports version 0 for a file where none was ever set, so the object count tells an
    // empty database from one made by something else.
    if (version == "0") {
        std::string objects;
        if (!QueryText(db, "SELECT count(*) FROM sqlite_master", &objects, &why)) return failed(why);
        if (objects == "0") return true;  // created, nothing written yet
        return failed("holds tables of another program");
    }
    if (version != std::to_string(kSchemaVersion)) return failed("unknown schema version " + version);

    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT run, seq, wall_time, game_time, name, params, accepted, reason "
                           "FROM events ORDER BY id",
                           -1, &stmt, nullptr) != SQLITE_OK)
        return failed("unexpected schema: " + ErrorOf(db));
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        nlohmann::ordered_json line;
        line["run"] = sqlite3_column_int64(stmt, 0);
        line["seq"] = sqlite3_column_int64(stmt, 1);
        line["time"] = ColumnText(stmt, 2);
        line["game_time"] = sqlite3_column_double(stmt, 3);
        line["name"] = ColumnText(stmt, 4);
        const std::string params = ColumnText(stmt, 5);
        auto parsed = nlohmann::ordered_json::parse(params, nullptr, false);
        // Parsing is told not to throw; text that is not JSON is printed as a plain string, so the
        // row is not lost.
        line["params"] = parsed.is_discarded() ? nlohmann::ordered_json(params) : std::move(parsed);
        line["accepted"] = sqlite3_column_int(stmt, 6) != 0;
        // An accepted event gets an explicit null, which gives every line the same keys.
        if (sqlite3_column_type(stmt, 7) == SQLITE_NULL) line["reason"] = nullptr;
        else line["reason"] = ColumnText(stmt, 7);
        out << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    }
    // The loop ends on an error as well as at the last row, so the message is saved before
    // finalizing and rc decides which it was.
    why = ErrorOf(db);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return failed(why);
    return true;
}

}  // namespace ws
