#include "platform/services/sqlite_util.h"

#include <sqlite3.h>

#include <cctype>
#include <cstdio>
#include <ctime>
#include <system_error>

namespace ws::sqlite {

namespace fs = std::filesystem;

std::string ErrorOf(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

bool Exec(sqlite3* db, const char* sql, std::string* why) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    *why = ErrorOf(db);
    return false;
}

bool QueryText(sqlite3* db, const char* sql, std::string* out, std::string* why) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        *why = ErrorOf(db);
        return false;
    }
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        *out = text ? text : "";
    } else {
        *why = rc == SQLITE_DONE ? std::string("no result from ") + sql : ErrorOf(db);
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_ROW;
}

int BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    return sqlite3_bind_text64(stmt, index, text.empty() ? "" : text.data(), text.size(), SQLITE_STATIC,
                               SQLITE_UTF8);
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    if (!text) return {};
    return std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column)));
}

StatementScope::~StatementScope() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

namespace {

std::string Timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

}  // namespace

StoreFault FaultOf(int resultCode) {
    switch (resultCode & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return StoreFault::Damaged;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return StoreFault::InUse;
        default:
            return StoreFault::Unavailable;
    }
}

namespace {

// Another copy of the game may hold the write lock for a moment; wait that long, not longer,
// since stores are written on the main thread.
constexpr int kBusyTimeoutMs = 1000;

// Checks a store file on its first read: readable and undamaged, and either empty (version 0,
// no tables: a new store, `isNew` set) or of the schema's version with its probe running. False
// with the reason; `content` is set when the verdict is on what the file holds rather than an
// SQLite error, whose code then tells.
bool CheckStoreFile(sqlite3* db, const StoreSchema& schema, bool* isNew, bool* content, std::string* why) {
    *isNew = false;
    *content = true;
    std::string result;
    // A file that is not a database fails the first read, a damaged one fails the check.
    if (!QueryText(db, "PRAGMA quick_check", &result, why)) return *content = false;
    if (result != "ok") {
        *why = "damaged: " + result;
        return false;
    }
    std::string version;
    if (!QueryText(db, "PRAGMA user_version", &version, why)) return *content = false;
    if (version == "0") {
        std::string objects;
        if (!QueryText(db, "SELECT count(*) FROM sqlite_master", &objects, why)) return *content = false;
        if (objects != "0") {
            *why = "holds tables of another program";
            return false;
        }
        *isNew = true;
        return true;
    }
    if (version != std::to_string(schema.version)) {
        *why = "unknown schema version " + version;
        return false;
    }
    std::string error;
    if (!Exec(db, schema.probe, &error)) {
        *content = sqlite3_errcode(db) == SQLITE_ERROR;
        *why = "unexpected schema: " + error;
        return false;
    }
    return true;
}

// A file name as an SQLite URI, every byte that could mean something there escaped.
std::string Uri(const fs::path& file, const char* query) {
    std::string uri = "file:";
    for (const unsigned char c : file.string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        }
    }
    return uri + query;
}

}  // namespace

sqlite3* OpenStore(const fs::path& file, const StoreSchema& schema, const std::function<bool(sqlite3*)>& prepare,
                   StoreFault* fault, std::string* why) {
    sqlite3* db = nullptr;
    auto fail = [&](StoreFault f, std::string reason) -> sqlite3* {
        *fault = f;
        *why = std::move(reason);
        sqlite3_close(db);
        return nullptr;
    };
    // Failed on an SQLite error: its code says what kind of fault it is.
    auto failed = [&](std::string reason) {
        return fail(db ? FaultOf(sqlite3_extended_errcode(db)) : StoreFault::Unavailable, std::move(reason));
    };
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return failed(ErrorOf(db));
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // Until the file has passed the checks, closing must not delete a write-ahead log beside it:
    // an unusable file is moved aside together with its log.
    int keepLog = 1;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &keepLog);

    std::string error;
    bool isNew = false, content = false;
    // Checked before anything writes to the file.
    if (!CheckStoreFile(db, schema, &isNew, &content, &error))
        return content ? fail(StoreFault::Damaged, error) : failed(error);
    // SQLite opens a file it may not write read-only; as a store it would fail at the first write.
    if (sqlite3_db_readonly(db, "main") == 1) return fail(StoreFault::Unavailable, "the file cannot be written");
    // WAL with synchronous=FULL: a commit is one append and one fsync of the log, where a
    // rollback journal costs several fsyncs of two files and the directory; both survive power
    // loss. Where WAL is not available (no shared memory), SQLite stays in rollback mode, which
    // is durable too.
    if (!Exec(db, "PRAGMA journal_mode = WAL", &error) || !Exec(db, "PRAGMA synchronous = FULL", &error))
        return failed(error);
    if (isNew && !Exec(db, schema.create, &error)) return failed(error);
    if (!prepare(db)) {
        error = ErrorOf(db);
        if (sqlite3_errcode(db) == SQLITE_ERROR) return fail(StoreFault::Damaged, "unexpected schema: " + error);
        return failed(error);
    }
    keepLog = 0;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &keepLog);
    return db;
}

sqlite3* OpenReadOnly(const fs::path& file, std::string* why) {
    std::string first;
    for (const char* query : {"?mode=ro", "?mode=ro&immutable=1"}) {
        sqlite3* db = nullptr;
        std::string count, error;
        if (sqlite3_open_v2(Uri(file, query).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) ==
            SQLITE_OK) {
            sqlite3_busy_timeout(db, kBusyTimeoutMs);
            if (QueryText(db, "SELECT count(*) FROM sqlite_master", &count, &error)) return db;
        } else {
            error = ErrorOf(db);
        }
        if (first.empty()) first = error;
        sqlite3_close(db);
    }
    if (why) *why = first;
    return nullptr;
}

void ReadRows(sqlite3* db, const char* sql, const char* reverseSql, const std::function<void(sqlite3_stmt*)>& row) {
    for (const char* query : {sql, reverseSql}) {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db, query, -1, &stmt, nullptr);
        if (rc == SQLITE_OK)
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) row(stmt);
        sqlite3_finalize(stmt);
        if (rc == SQLITE_DONE) return;  // read to the end: nothing lies past a damaged page
    }
}

bool MoveAside(const fs::path& file, fs::path* aside, std::string* why) {
    const std::string base = file.string() + ".corrupt-" + Timestamp();
    std::error_code ec;
    *aside = base;
    // A second failure within the same second gets a numbered name rather than overwriting the
    // first.
    for (int n = 2; fs::exists(fs::symlink_status(*aside, ec)) && n < 1000; ++n)
        *aside = base + "-" + std::to_string(n);
    fs::rename(file, *aside, ec);
    if (ec) {
        *why = ec.message();
        return false;
    }
    // A write-ahead log left beside a fresh file would be replayed into it; it belongs with the
    // old one. The shared-memory index is rebuilt from the log, so it just goes.
    for (const char* suffix : {"-wal", "-journal"}) {
        const fs::path side = file.string() + suffix;
        if (fs::exists(fs::symlink_status(side, ec))) fs::rename(side, aside->string() + suffix, ec);
    }
    fs::remove(file.string() + "-shm", ec);
    return true;
}

}  // namespace ws::sqlite
