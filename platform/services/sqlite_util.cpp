#include "platform/services/sqlite_util.h"

#include <sqlite3.h>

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

bool CheckStoreFile(sqlite3* db, int schemaVersion, const char* probeSql, bool* isNew, std::string* why) {
    *isNew = false;
    // A file that is not a database fails the first read, a damaged one fails the check.
    std::string result;
    if (!QueryText(db, "PRAGMA quick_check", &result, why)) return false;
    if (result != "ok") {
        *why = "damaged: " + result;
        return false;
    }
    std::string version;
    if (!QueryText(db, "PRAGMA user_version", &version, why)) return false;
    if (version == "0") {
        std::string objects;
        if (!QueryText(db, "SELECT count(*) FROM sqlite_master", &objects, why)) return false;
        if (objects != "0") {
            *why = "holds tables of another program";
            return false;
        }
        *isNew = true;
        return true;
    }
    if (version != std::to_string(schemaVersion)) {
        *why = "unknown schema version " + version;
        return false;
    }
    std::string error;
    if (!Exec(db, probeSql, &error)) {
        *why = "unexpected schema: " + error;
        return false;
    }
    return true;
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
