#include "platform/services/sqlite_settings.h"

#include <sqlite3.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <set>

#include "platform/services/sqlite_util.h"

namespace ws {

namespace fs = std::filesystem;
using sqlite::BindText;
using sqlite::ErrorOf;
using sqlite::MoveAside;
using sqlite::StatementScope;
using sqlite::StoreFault;

namespace {

// Version 1 of the file: one table. The value column has no declared type, so SQLite keeps each
// value as the type it was bound with (integer, real or text); that stored type is the type of
// the setting, and reading a key as another type gives the fallback.
const sqlite::StoreSchema kSchema{
    1,
    "BEGIN;"
    "CREATE TABLE settings ("
    "  key TEXT PRIMARY KEY NOT NULL,"
    "  value NOT NULL CHECK (typeof(value) IN ('integer', 'real', 'text'))"
    ") WITHOUT ROWID;"
    "PRAGMA user_version = 1;"
    "COMMIT;",
    "SELECT key, value FROM settings LIMIT 0"};

const std::string kInMemory = "; keeping settings in memory for this run";

// A stored real as a float; false beyond a float's range, where the conversion is undefined.
bool FloatOf(double d, float* out) {
    if (!(std::fabs(d) <= FLT_MAX) && !std::isinf(d)) return false;
    *out = static_cast<float>(d);
    return true;
}

// Copies one (key, value) row into `into` at the value's own type; a value no setting can hold
// (an integer beyond int, a real beyond float, anything else) is left out.
void CopyRow(sqlite3_stmt* row, Settings& into) {
    const std::string key = sqlite::ColumnText(row, 0);
    switch (sqlite3_column_type(row, 1)) {
        case SQLITE_INTEGER: {
            const sqlite3_int64 v = sqlite3_column_int64(row, 1);
            if (v >= INT_MIN && v <= INT_MAX) into.SetInt(key, static_cast<int>(v));
            break;
        }
        case SQLITE_FLOAT:
            if (float f = 0; FloatOf(sqlite3_column_double(row, 1), &f)) into.SetFloat(key, f);
            break;
        case SQLITE_TEXT:
            into.SetString(key, sqlite::ColumnText(row, 1));
            break;
        default:
            break;
    }
}

// Copies every setting that can still be read from `db` into `into`; how many keys that was.
size_t CopyAll(sqlite3* db, Settings& into) {
    std::set<std::string> keys;
    sqlite::ReadRows(db, "SELECT key, value FROM settings ORDER BY key",
                     "SELECT key, value FROM settings ORDER BY key DESC", [&](sqlite3_stmt* row) {
                         CopyRow(row, into);
                         keys.insert(sqlite::ColumnText(row, 0));
                     });
    return keys.size();
}

// The same, from a file opened only for reading; 0 when nothing in it can be read.
size_t CopyAll(const fs::path& file, Settings& into) {
    sqlite3* db = sqlite::OpenReadOnly(file);
    if (!db) return 0;
    const size_t n = CopyAll(db, into);
    sqlite3_close(db);
    return n;
}

bool Prepare(sqlite3* db, const char* sql, sqlite3_stmt** stmt) {
    return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) == SQLITE_OK;
}

}  // namespace

struct SqliteSettings::Statements {
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* set = nullptr;
    sqlite3_stmt* remove = nullptr;

    Statements() = default;
    Statements(const Statements&) = delete;
    Statements& operator=(const Statements&) = delete;
    ~Statements() { Finalize(); }
    void Finalize() {
        for (sqlite3_stmt** s : {&get, &set, &remove}) {
            sqlite3_finalize(*s);
            *s = nullptr;
        }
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

    std::error_code ec;
    if (!dataDir.empty()) fs::create_directories(dataDir, ec);
    if (ec) {
        log.Error("settings: cannot create the data folder " + dataDir.string() + " (" + ec.message() + ")" +
                  kInMemory);
        return std::make_unique<MemorySettings>();
    }

    std::string why;
    StoreFault fault = StoreFault::Unavailable;
    auto statements = std::make_unique<Statements>();
    if (sqlite3* db = OpenFile(file, *statements, &fault, &why))
        return std::unique_ptr<Settings>(new SqliteSettings(db, std::move(statements), file, log));

    if (fault == StoreFault::InUse) {
        // Locked by another running copy of the game: the file is fine and stays where it is.
        log.Error("settings: " + file.string() + " is in use by another process (" + why + ")" + kInMemory);
        return std::make_unique<MemorySettings>();
    }
    if (fault == StoreFault::Unavailable) {
        // Most likely a full disk or a folder that cannot be written: nothing is wrong with the
        // file, so it stays as it is, and what it holds serves this run from memory.
        auto memory = std::make_unique<MemorySettings>();
        const size_t read = CopyAll(file, *memory);
        log.Error("settings: cannot open " + file.string() + " (" + why +
                  "); it is left as it is and tried again next start" + kInMemory + ", with the " +
                  std::to_string(read) + " read from it");
        return memory;
    }

    fs::path aside;
    std::string moveWhy;
    if (!MoveAside(file, &aside, &moveWhy)) {
        log.Error("settings: " + file.string() + " cannot be used (" + why + ") and cannot be moved aside (" +
                  moveWhy + ")" + kInMemory);
        return std::make_unique<MemorySettings>();
    }
    std::string freshWhy;
    statements = std::make_unique<Statements>();
    sqlite3* db = OpenFile(file, *statements, &fault, &freshWhy);
    if (!db) {
        auto memory = std::make_unique<MemorySettings>();
        const size_t carried = CopyAll(aside, *memory);
        log.Error("settings: " + file.string() + " cannot be used (" + why + "); moved it to " + aside.string() +
                  ", but a fresh file failed too (" + freshWhy + ")" + kInMemory + ", with the " +
                  std::to_string(carried) + " still readable in it");
        return memory;
    }
    // What can still be read of the old file goes into the new one, in one transaction.
    std::unique_ptr<SqliteSettings> settings(new SqliteSettings(db, std::move(statements), file, log));
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    const size_t carried = CopyAll(aside, *settings);
    if (settings->db_) sqlite3_exec(settings->db_, "COMMIT", nullptr, nullptr, nullptr);
    log.Error("settings: " + file.string() + " cannot be used (" + why + "); moved it to " + aside.string() +
              ", carried over the " + std::to_string(carried) + " settings still readable in it" +
              " and started a fresh file with them");
    return settings;
}

sqlite3* SqliteSettings::OpenFile(const fs::path& file, Statements& statements, StoreFault* fault,
                                  std::string* why) {
    return sqlite::OpenStore(
        file, kSchema,
        [&](sqlite3* db) {
            if (Prepare(db, "SELECT value FROM settings WHERE key = ?1", &statements.get) &&
                Prepare(db,
                        "INSERT INTO settings (key, value) VALUES (?1, ?2) "
                        "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                        &statements.set) &&
                Prepare(db, "DELETE FROM settings WHERE key = ?1", &statements.remove))
                return true;
            statements.Finalize();
            return false;
        },
        fault, why);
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
        if (sqlite3_column_type(s, 0) == SQLITE_FLOAT) FloatOf(sqlite3_column_double(s, 0), &result);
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
    sqlite3* db = db_;
    db_ = nullptr;  // from here on the copy below writes to memory
    CopyAll(db, memory_);
    sqlite3_close(db);
}

}  // namespace ws
