#pragma once
// The stored settings in an SQLite file, <data dir>/settings.sqlite.
//
// Every write commits on its own and reaches the disk before it returns, so a crash or a kill
// never loses a write that has returned. A file SQLite finds is not a database or is corrupt, or
// one of another schema, is moved aside to settings.sqlite.corrupt-<time> with one error line,
// and the game goes on with a fresh store that holds whatever could still be read from it. A
// file that cannot be opened for any other reason (a full disk, a read-only folder, another copy
// of the game holding it) is left exactly as it is and tried again on the next start; the run
// goes on in memory, with what could be read from the file. When a write fails later in the
// run, the settings live in memory for the rest of the run. The log says so, once.
// Main thread only.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/log.h"
#include "platform/engine/memory_settings.h"
#include "platform/engine/settings.h"
#include "platform/services/sqlite_util.h"

struct sqlite3;
struct sqlite3_stmt;

namespace ws {

class SqliteSettings : public Settings {
public:
    static constexpr const char* kFileName = "settings.sqlite";

    // Never fails: the worst case is a store in memory. The log must outlive the store.
    static std::unique_ptr<Settings> Open(const std::filesystem::path& dataDir, Log& log);

    ~SqliteSettings() override;
    SqliteSettings(const SqliteSettings&) = delete;
    SqliteSettings& operator=(const SqliteSettings&) = delete;

    int GetInt(std::string_view key, int fallback = 0) override;
    float GetFloat(std::string_view key, float fallback = 0) override;
    std::string GetString(std::string_view key, std::string_view fallback = {}) override;
    void SetInt(std::string_view key, int value) override;
    void SetFloat(std::string_view key, float value) override;
    void SetString(std::string_view key, std::string_view value) override;
    bool HasKey(std::string_view key) override;
    void DeleteKey(std::string_view key) override;

private:
    struct Statements;

    SqliteSettings(sqlite3* db, std::unique_ptr<Statements> statements, std::filesystem::path file, Log& log);
    // Opens and checks one file; null with the fault and the reason when it cannot serve.
    static sqlite3* OpenFile(const std::filesystem::path& file, Statements& statements, sqlite::StoreFault* fault,
                             std::string* why);

    // Binds the key, steps once and hands the row (or none) to `read`; false on an SQLite error.
    template <class Read>
    bool Query(sqlite3_stmt* stmt, std::string_view key, Read&& read);
    bool Write(sqlite3_stmt* stmt, std::string_view key);
    // After a failed statement: copy what can still be read into memory, close the file and keep
    // serving from memory for the rest of the run.
    void FallBackToMemory(std::string_view what, std::string_view key);

    sqlite3* db_ = nullptr;  // null once fallen back to memory
    std::unique_ptr<Statements> statements_;
    std::filesystem::path file_;
    Log& log_;
    MemorySettings memory_;
};

}  // namespace ws
