#pragma once
// Small SQLite helpers shared by the stores in the data folder (settings, analytics events).

#include <filesystem>
#include <functional>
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

// Why a store file cannot serve, which decides what becomes of it.
enum class StoreFault {
    // SQLite says it is not a database or is corrupt, or it is not this store (another schema):
    // it is moved aside, and what can still be read of it is carried into a fresh store.
    Damaged,
    // Another process holds it locked: it is fine and stays where it is.
    InUse,
    // Anything else (a full disk, a read-only folder, an I/O error): the file is probably fine,
    // so it is left exactly as it is and tried again on the next start.
    Unavailable,
};

// The fault an SQLite result code (primary or extended) stands for.
StoreFault FaultOf(int resultCode);

// A store file's layout: `create` makes it in a new, empty file; `probe` runs on a file of
// `version` and fails when its tables are not the ones expected.
struct StoreSchema {
    int version;
    const char* create;
    const char* probe;
};

// Opens `file` as a store of `schema`, creating it when missing. The file is checked on its first
// read, before anything writes to it; then it runs with a write-ahead log and full syncs, a new
// file gets its schema, and `prepare` makes the store's statements (false when it cannot, having
// finalized what it made). Null with the fault and the reason when the file cannot serve; the
// write-ahead log of a file that failed its checks is left beside it.
sqlite3* OpenStore(const std::filesystem::path& file, const StoreSchema& schema,
                   const std::function<bool(sqlite3*)>& prepare, StoreFault* fault, std::string* why);

// Opens a store only to read what it holds, changing nothing: read-only, and where even that
// needs a write (the shared-memory index on a full disk or in a read-only folder), as an
// immutable file, which reads the main file as it is and skips a write-ahead log left by a kill.
// Null, with SQLite's reason, when nothing can be read.
sqlite3* OpenReadOnly(const std::filesystem::path& file, std::string* why = nullptr);

// Hands each row of `sql` to `row`, up to the end or the first error. A damaged page ends a scan,
// so after an error `reverseSql` (the same rows in the other order) reads on from the far end up
// to the damage, so a row may come twice.
void ReadRows(sqlite3* db, const char* sql, const char* reverseSql, const std::function<void(sqlite3_stmt*)>& row);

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
