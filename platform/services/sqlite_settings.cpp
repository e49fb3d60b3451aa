#include "platform/services/sqlite_settings.h"

#include <sqlite3.h>

#include <climits>
#include <cmath>

#include "platform/services/sqlite_util.h"

namespace ws {

namespace fs = std::filesystem;
using sqlite::BindText;
using sqlite::CheckStoreFile;
using sqlite::ErrorOf;
using sqlite::Exec;
using sqlite::MoveAside;
using sqlite::QueryText;
using sqlite::StatementScope;

namespace {

// Version 1 of the file: one table. The value column has no declared type, so SQLite keeps each
// value as the type it was bound with (integer, real or text); that stored type is the type of
// the setting, and reading a key as another type gives the fallback.
constexpr int kSchemaVersion = 1;
constexpr const char* kCreateSchema =
    "BEGIN;"
    "CREATE TABLE settings ("
    "  key TEXT PRIMARY KEY NOT NULL,"
    "  value NOT NULL CHECK (typeof(value) IN ('integer', 'real', 'text'))"
    ") WITHOUT ROWID;"
    "PRAGMA user_version = 1;"
    "COMMIT;";

// Another instance of the game may hold the write lock for a moment; wait that long, not longer,
// since writes happen on the main thread.
constexpr int kBusyTimeoutMs = 1000;

bool Prepare(sqlite3* db, const char* sql, sqlite3_stmt** stmt, std::string* why) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) == SQLITE_OK) return true;
    *why = "unexpected schema: " + ErrorOf(db);
    return false;
}

}  // namespace

struct SqliteSettings::Statements {
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* set = nullptr;
    sqlite3_stmt* remove = nullptr;

    Statements() = default;
    Statements(const Statements&) = delete;
    Statements& operator=(const Statements&) = delete;
    ~Statements() {
        sqlite3_finalize(get);
        sqlite3_finalize(set);
        sqlite3_finalize(remove);
    }
};

SqliteSettings::SqliteSettings(sqlite3* db, std::unique_ptr<Statements> statements, fs::path file, Log& log)
    : db_(db), statements_(std::move(statements)), file_(std::move(file)), log_(log) {}

SqliteSettings::~SqliteSettings() {
    statements_.reset();
    if (db_) sqlite3_close(db_);
}

std::unique_ptr<Settings> SqliteSettings::Open(const fs::path& dataDir, Log& log) {
    const fs::path file = dataDir / kFileName;
    const std::string inMemory = "; keeping settings in memory for this run";

    std::error_code ec;
    if (!dataDir.empty()) fs::create_directories(dataDir, ec);
    if (ec) {
        log.Error("settings: cannot create the data folder " + dataDir.string() + " (" + ec.message() + ")" +
                  inMemory);
        return std::make_unique<MemorySettings>();
    }

    std::string why;
    bool inUse = false;
    auto statements = std::make_unique<Statements>();
    if (sqlite3* db = OpenFile(file, *statements, &why, &inUse))
        return std::unique_ptr<Settings>(new SqliteSettings(db, std::move(statements), file, log));
    // Locked by another running copy of the game: the file is fine and stays where it is.
    if (inUse) {
        log.Error("settings: " + file.string() + " is in use by another process (" + why + ")" + inMemory);
        return std::make_unique<MemorySettings>();
    }

    fs::path aside;
    std::string moveWhy;
    if (!MoveAside(file, &aside, &moveWhy)) {
        log.Error("settings: " + file.string() + " cannot be used (" + why + ") and cannot be moved aside (" +
                  moveWhy + ")" + inMemory);
        return std::make_unique<MemorySettings>();
    }

    std::string freshWhy;
    statements = std::make_unique<Statements>();
    if (sqlite3* db = OpenFile(file, *statements, &freshWhy, &inUse)) {
        log.Error("settings: " + file.string() + " cannot be used (" + why + "); moved it to " +
                  aside.string() + " and started with fresh settings");
        return std::unique_ptr<Settings>(new SqliteSettings(db, std::move(statements), file, log));
    }
    log.Error("settings: " + file.string() + " cannot be used (" + why + "); moved it to " + aside.string() +
              ", but a fresh file failed too (" + freshWhy + ")" + inMemory);
    return std::make_unique<MemorySettings>();
}

sqlite3* SqliteSettings::OpenFile(const fs::path& file, Statements& statements, std::string* why,
                                  bool* inUse) {
    *inUse = false;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        *why = ErrorOf(db);
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // Until the file has passed the checks, closing must not delete a write-ahead log beside it:
    // an unusable file is moved aside together with its log.
    int keepLog = 1;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &keepLog);

    auto fail = [&](std::string reason) {
        *why = std::move(reason);
        const int code = sqlite3_errcode(db);
        *inUse = code == SQLITE_BUSY || code == SQLITE_LOCKED;
        for (sqlite3_stmt** s : {&statements.get, &statements.set, &statements.remove}) {
            sqlite3_finalize(*s);
            *s = nullptr;
        }
        sqlite3_close(db);
        return nullptr;
    };

    std::string error;
    bool isNew = false;
    // Checked before anything writes to the file.
    if (!CheckStoreFile(db, kSchemaVersion, "SELECT key, value FROM settings LIMIT 0", &isNew, &error)) return fail(error);

    // WAL with synchronous=FULL: a commit is one append and one fsync of the log, where a
    // rollback journal costs several fsyncs of two files and the directory; both survive power
    // loss. Where WAL is not available (no shared memory), SQLite stays in rollback mode, which
    // is durable too.
    if (!Exec(db, "PRAGMA journal_mode = WAL", &error) || !Exec(db, "PRAGMA synchronous = FULL", &error))
        return fail(error);
    if (isNew && !Exec(db, kCreateSchema, &error)) return fail(error);

    if (!Prepare(db, "SELECT value FROM settings WHERE key = ?1", &statements.get, &error) ||
        !Prepare(db,
                 "INSERT INTO settings (key, value) VALUES (?1, ?2) "
                 "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                 &statements.set, &error) ||
        !Prepare(db, "DELETE FROM settings WHERE key = ?1", &statements.remove, &error))
        return fail(error);
    keepLog = 0;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &keepLog);
    return db;
}

// A single statement outside BEGIN runs as its own transaction, so each write commits alone.
template <class Read>
bool SqliteSettings::Query(sqlite3_stmt* stmt, std::string_view key, Read&& read) {
    StatementScope scope(stmt);
    if (BindText(stmt, 1, key) != SQLITE_OK) return false;
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) read(stmt);
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

bool SqliteSettings::Write(sqlite3_stmt* stmt, std::string_view key) {
    return Query(stmt, key, [](sqlite3_stmt*) {});
}

int SqliteSettings::GetInt(std::string_view key, int fallback) {
    if (!db_) return memory_.GetInt(key, fallback);
    int result = fallback;
    const bool ok = Query(statements_->get, key, [&](sqlite3_stmt* s) {
        if (sqlite3_column_type(s, 0) != SQLITE_INTEGER) return;
        const sqlite3_int64 v = sqlite3_column_int64(s, 0);
        if (v >= INT_MIN && v <= INT_MAX) result = static_cast<int>(v);
    });
    if (ok) return result;
    FallBackToMemory("read", key);
    return memory_.GetInt(key, fallback);
}

float SqliteSettings::GetFloat(std::string_view key, float fallback) {
    if (!db_) return memory_.GetFloat(key, fallback);
    float result = fallback;
    const bool ok = Query(statements_->get, key, [&](sqlite3_stmt* s) {
        if (sqlite3_column_type(s, 0) == SQLITE_FLOAT)
            result = static_cast<float>(sqlite3_column_double(s, 0));
    });
    if (ok) return result;
    FallBackToMemory("read", key);
    return memory_.GetFloat(key, fallback);
}

std::string SqliteSettings::GetString(std::string_view key, std::string_view fallback) {
    if (!db_) return memory_.GetString(key, fallback);
    std::string result(fallback);
    const bool ok = Query(statements_->get, key, [&](sqlite3_stmt* s) {
        if (sqlite3_column_type(s, 0) != SQLITE_TEXT) return;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        result.assign(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(s, 0)));
    });
    if (ok) return result;
    FallBackToMemory("read", key);
    return memory_.GetString(key, fallback);
}

bool SqliteSettings::HasKey(std::string_view key) {
    if (!db_) return memory_.HasKey(key);
    bool found = false;
    if (Query(statements_->get, key, [&](sqlite3_stmt*) { found = true; })) return found;
    FallBackToMemory("read", key);
    return memory_.HasKey(key);
}

void SqliteSettings::SetInt(std::string_view key, int value) {
    if (db_) {
        sqlite3_bind_int64(statements_->set, 2, value);
        if (Write(statements_->set, key)) return;
        FallBackToMemory("store", key);
    }
    memory_.SetInt(key, value);
}

void SqliteSettings::SetFloat(std::string_view key, float value) {
    // SQLite turns NaN into NULL; it cannot be stored as a float, so it is refused everywhere.
    if (std::isnan(value)) {
        log_.Warning("settings: not storing NaN under '" + std::string(key) + "'");
        return;
    }
    if (db_) {
        sqlite3_bind_double(statements_->set, 2, value);
        if (Write(statements_->set, key)) return;
        FallBackToMemory("store", key);
    }
    memory_.SetFloat(key, value);
}

void SqliteSettings::SetString(std::string_view key, std::string_view value) {
    if (db_) {
        BindText(statements_->set, 2, value);
        if (Write(statements_->set, key)) return;
        FallBackToMemory("store", key);
    }
    memory_.SetString(key, value);
}

void SqliteSettings::DeleteKey(std::string_view key) {
    if (db_) {
        if (Write(statements_->remove, key)) return;
        FallBackToMemory("delete", key);
    }
    memory_.DeleteKey(key);
}

void SqliteSettings::FallBackToMemory(std::string_view what, std::string_view key) {
    log_.Error("settings: cannot " + std::string(what) + " '" + std::string(key) + "' in " + file_.string() +
               " (" + ErrorOf(db_) + "); keeping settings in memory for the rest of this run");
    statements_.reset();
    sqlite3_stmt* all = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT key, value FROM settings", -1, &all, nullptr) == SQLITE_OK) {
        while (sqlite3_step(all) == SQLITE_ROW) {
            const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(all, 0));
            const std::string_view name(k ? k : "", static_cast<size_t>(sqlite3_column_bytes(all, 0)));
            switch (sqlite3_column_type(all, 1)) {
                case SQLITE_INTEGER: {
                    const sqlite3_int64 v = sqlite3_column_int64(all, 1);
                    if (v >= INT_MIN && v <= INT_MAX) memory_.SetInt(name, static_cast<int>(v));
                    break;
                }
                case SQLITE_FLOAT:
                    memory_.SetFloat(name, static_cast<float>(sqlite3_column_double(all, 1)));
                    break;
                case SQLITE_TEXT: {
                    const auto* v = reinterpret_cast<const char*>(sqlite3_column_text(all, 1));
                    memory_.SetString(
                        name,
                        std::string_view(v ? v : "", static_cast<size_t>(sqlite3_column_bytes(all, 1))));
                    break;
                }
                default:
                    break;
            }
        }
    }
    sqlite3_finalize(all);
    sqlite3_close(db_);
    db_ = nullptr;
}

}  // namespace ws
