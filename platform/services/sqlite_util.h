#pragma once
// Small SQLite helpers shared by the stores in the data folder (settings, analytics events).

#include <filesystem>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace ws::sqlite {

// The connection's last error message; "out of memory" when there is no connection.
std::string ErrorOf(sqlite3* db);

// Runs `sql` (one or more statements); false with the error in `why`.
bool Exec(sqlite3* db, const char* sql, std::string* why);

// The first column of the first row of `sql`, as text; false with the reason in `why`.
bool QueryText(sqlite3* db, const char* sql, std::string* out, std::string* why);

// Checks a store file on its first read: readable and undamaged, and either empty (version 0,
// no tables: a new store, `isNew` set) or of `schemaVersion` with `probeSql` running. False
// with the reason.
bool CheckStoreFile(sqlite3* db, int schemaVersion, const char* probeSql, bool* isNew, std::string* why);

// Binds text by length, so an empty view binds "" rather than NULL and embedded NULs survive.
int BindText(sqlite3_stmt* stmt, int index, std::string_view text);

// The column as text of its full length (embedded NULs kept); "" for NULL.
std::string ColumnText(sqlite3_stmt* stmt, int column);

// Resets a statement when the scope ends, so the next use starts clean and no read stays open.
class StatementScope {
public:
    explicit StatementScope(sqlite3_stmt* stmt) : stmt_(stmt) {}
    ~StatementScope();
    StatementScope(const StatementScope&) = delete;
    StatementScope& operator=(const StatementScope&) = delete;

private:
    sqlite3_stmt* stmt_;
};

// Renames an unusable store file to <file>.corrupt-<local time>, numbered when that name is
// taken, and takes its write-ahead log or journal along; the new name goes to `aside`. False
// with the reason in `why` when the file cannot be renamed.
bool MoveAside(const std::filesystem::path& file, std::filesystem::path* aside, std::string* why);

}  // namespace ws::sqlite
