// The stored settings on SQLite: typed values across reopen and kill, keys SQL cannot misread,
// and recovery from files that cannot be used.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <regex>

#include "platform/services/sqlite_settings.h"
#include "tests/support/test_world.h"

namespace ws {
namespace {

using test::RunInChild;

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Runs SQL on a file directly, as another program (or an older build) would have left it.
void ExecSql(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

class SqliteSettingsTest : public ::testing::Test {
protected:
    SqliteSettingsTest() { log.AddSink(capture); }

    std::unique_ptr<Settings> Open() { return SqliteSettings::Open(dir.path(), log); }
    fs::path File() const { return dir.path() / SqliteSettings::kFileName; }
    long Errors() const {
        return std::count_if(capture->lines.begin(), capture->lines.end(),
                             [](const LogLine& l) { return l.level == LogLevel::Error; });
    }
    std::vector<fs::path> Asides() const {
        std::vector<fs::path> found;
        const std::regex name(R"(settings\.sqlite\.corrupt-\d{8}-\d{6}(-\d+)?)");
        for (auto& entry : fs::directory_iterator(dir.path()))
            if (std::regex_match(entry.path().filename().string(), name)) found.push_back(entry.path());
        return found;
    }

    test::TempDir dir;
    Log log;
    std::shared_ptr<CaptureSink> capture = std::make_shared<CaptureSink>();
};

TEST_F(SqliteSettingsTest, MissingKeysGiveDefaultsAndValuesKeepTypeAndBitsAcrossReopen) {
    const std::string binary("a\0b\xff", 4);
    const std::string longText(100000, 'x');
    {
        auto s = Open();
        EXPECT_EQ(s->GetInt("WatchAd (1)"), 0);
        EXPECT_EQ(s->GetInt("WatchAd (1)", 7), 7);
        EXPECT_EQ(s->GetFloat("volume", 0.5f), 0.5f);
        EXPECT_EQ(s->GetString("AdPosition", "Top"), "Top");
        EXPECT_EQ(s->GetString("AdPosition"), "");

        s->SetInt("min", INT_MIN);
        s->SetInt("max", INT_MAX);
        s->SetFloat("third", 1.0f / 3.0f);
        s->SetFloat("tiny", std::numeric_limits<float>::denorm_min());
        s->SetFloat("inf", -std::numeric_limits<float>::infinity());
        s->SetFloat("negzero", -0.0f);
        s->SetString("empty", {});
        s->SetString("binary", binary);
        s->SetString("long", longText);
        s->SetString("unicode", "糖醋 ✓");
        s->SetInt("retyped", 5);
        s->SetString("retyped", "now text");
    }
    auto s = Open();
    EXPECT_EQ(s->GetInt("min"), INT_MIN);
    EXPECT_EQ(s->GetInt("max"), INT_MAX);
    EXPECT_EQ(s->GetFloat("third"), 1.0f / 3.0f);
    EXPECT_EQ(s->GetFloat("tiny"), std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(s->GetFloat("inf"), -std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::signbit(s->GetFloat("negzero", 1)));
    EXPECT_TRUE(s->HasKey("empty"));
    EXPECT_EQ(s->GetString("empty", "fallback"), "");
    EXPECT_EQ(s->GetString("binary"), binary);
    EXPECT_EQ(s->GetString("long"), longText);
    EXPECT_EQ(s->GetString("unicode"), "糖醋 ✓");
    EXPECT_EQ(s->GetString("retyped"), "now text");
    EXPECT_EQ(s->GetInt("retyped", -1), -1);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(SqliteSettingsTest, ReadingAnotherTypeThanStoredGivesTheFallback) {
    auto s = Open();
    s->SetInt("int", 3);
    s->SetFloat("float", 3.0f);
    s->SetString("digits", "12");
    EXPECT_EQ(s->GetFloat("int", -1), -1);
    EXPECT_EQ(s->GetString("int", "fb"), "fb");
    EXPECT_EQ(s->GetInt("float", -1), -1);
    EXPECT_EQ(s->GetString("float", "fb"), "fb");
    EXPECT_EQ(s->GetInt("digits", -1), -1);  // no conversion of text to numbers
    EXPECT_EQ(s->GetFloat("digits", -1), -1);
}

TEST_F(SqliteSettingsTest, NanIsRefusedWithAWarningAndKeepsTheOldValue) {
    auto s = Open();
    s->SetFloat("volume", 0.25f);
    s->SetFloat("volume", std::nanf(""));
    EXPECT_EQ(s->GetFloat("volume"), 0.25f);
    EXPECT_TRUE(capture->Contains("NaN", LogLevel::Warning));
    EXPECT_EQ(Errors(), 0);  // the store itself is fine
}

TEST_F(SqliteSettingsTest, DeleteRemovesTheKeyForGood) {
    {
        auto s = Open();
        EXPECT_FALSE(s->HasKey("showBanner1"));
        s->SetInt("showBanner1", 5);
        s->SetInt("showBanner2", 5);
        EXPECT_TRUE(s->HasKey("showBanner1"));
        s->DeleteKey("showBanner1");
        s->DeleteKey("never stored");
        EXPECT_FALSE(s->HasKey("showBanner1"));
        EXPECT_EQ(s->GetInt("showBanner1", -1), -1);
    }
    auto s = Open();
    EXPECT_FALSE(s->HasKey("showBanner1"));
    EXPECT_EQ(s->GetInt("showBanner2"), 5);
}

TEST_F(SqliteSettingsTest, KeysWithQuotesAndSqlMetaCharactersAreKeptApart) {
    const std::vector<std::string> keys = {"'",
                                           "\"",
                                           "''",
                                           "'; DROP TABLE settings; --",
                                           "Robert'); DELETE FROM settings; --",
                                           "x' OR '1'='1",
                                           "%",
                                           "_",
                                           "a%",
                                           "\\",
                                           "?1",
                                           ":key",
                                           "@key",
                                           "$key",
                                           "",
                                           " ",
                                           "a b",
                                           "a",
                                           "a ",
                                           "A",
                                           "WatchAd (1)",
                                           "ключ",
                                           std::string("a\0b", 3),
                                           std::string("a\0c", 3)};
    {
        auto s = Open();
        for (size_t i = 0; i < keys.size(); ++i) s->SetInt(keys[i], static_cast<int>(i) + 1);
        s->DeleteKey("%");  // must not act as a pattern
    }
    auto s = Open();
    for (size_t i = 0; i < keys.size(); ++i) {
        const int expected = keys[i] == "%" ? 0 : static_cast<int>(i) + 1;
        EXPECT_EQ(s->GetInt(keys[i]), expected) << "key #" << i << " '" << keys[i] << "'";
    }
    EXPECT_EQ(Errors(), 0);
}

// A write that has returned is on disk: the child is killed right after it, with no chance to
// close the file or checkpoint the log.
TEST_F(SqliteSettingsTest, WritesSurviveTheProcessBeingKilledRightAfter) {
    {
        auto s = Open();
        s->SetInt("WatchAd (1)", 0);
    }
    for (const bool sigkill : {true, false}) {
        SCOPED_TRACE(sigkill ? "SIGKILL" : "_exit");
        const int status = RunInChild([&] {
            Log quiet;
            auto s = SqliteSettings::Open(dir.path(), quiet);
            s->SetInt("WatchAd (1)", 1);
            s->SetString("AdPosition", sigkill ? "killed" : "exited");
            s->DeleteKey("gone");
            if (sigkill) raise(SIGKILL);
            _exit(0);
        });
        if (sigkill) {
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        } else {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        auto s = Open();
        EXPECT_EQ(s->GetInt("WatchAd (1)"), 1);
        EXPECT_EQ(s->GetString("AdPosition"), sigkill ? "killed" : "exited");
        s->SetInt("gone", 1);  // for the next round's delete
    }
    EXPECT_EQ(Errors(), 0);
}

struct UnusableFile {
    const char* name;
    std::function<void(const fs::path& file)> make;
};

void PrintTo(const UnusableFile& c, std::ostream* os) { *os << c.name; }

class UnusableFileTest : public SqliteSettingsTest, public ::testing::WithParamInterface<UnusableFile> {};

TEST_P(UnusableFileTest, IsMovedAsideWithOneErrorAndAFreshStoreKeepsNewWrites) {
    GetParam().make(File());
    const bool wasFile = fs::is_regular_file(File());
    const std::string before = wasFile ? ReadBytes(File()) : std::string();
    {
        auto s = Open();
        EXPECT_EQ(Errors(), 1);
        EXPECT_TRUE(capture->Contains("moved it to", LogLevel::Error));
        EXPECT_EQ(s->GetInt("WatchAd (1)"), 0);
        s->SetInt("WatchAd (2)", 1);
    }
    const auto asides = Asides();
    ASSERT_EQ(asides.size(), 1u);
    if (wasFile) {
        EXPECT_TRUE(ReadBytes(asides[0]) == before) << "the file was changed before it was moved aside";
    }

    auto s = Open();
    EXPECT_EQ(s->GetInt("WatchAd (2)"), 1);
    EXPECT_EQ(Errors(), 1);  // the fresh file is fine on the next start
}

std::string Garbage(size_t size) {
    std::string bytes(size, '\0');
    uint32_t x = 12345;
    for (auto& b : bytes) {
        x = x * 1664525u + 1013904223u;
        b = static_cast<char>(x >> 24);
    }
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Settings, UnusableFileTest,
    ::testing::Values(
        UnusableFile{"garbage", [](const fs::path& f) { WriteBytes(f, Garbage(8192)); }},
        UnusableFile{"short text", [](const fs::path& f) { WriteBytes(f, "not a database\n"); }},
        UnusableFile{"damaged page",
                     [](const fs::path& f) {
                         {
                             Log quiet;
                             auto s = SqliteSettings::Open(f.parent_path(), quiet);
                             s->SetInt("WatchAd (1)", 1);
                         }
                         std::string bytes = ReadBytes(f);
                         ASSERT_GE(bytes.size(), 8192u);
                         const std::string junk = Garbage(4096);
                         bytes.replace(4096, 4096, junk);  // the settings table's root page
                         WriteBytes(f, bytes);
                     }},
        UnusableFile{
            "tables of another program",
            [](const fs::path& f) { ExecSql(f, "CREATE TABLE scores (name TEXT, points INTEGER);"); }},
        UnusableFile{
            "unknown schema version",
            [](const fs::path& f) {
                ExecSql(f, "CREATE TABLE settings (key TEXT PRIMARY KEY, value); PRAGMA user_version = 7;");
            }},
        UnusableFile{"other columns",
                     [](const fs::path& f) {
                         ExecSql(f, "CREATE TABLE settings (name TEXT, val); PRAGMA user_version = 1;");
                     }},
        UnusableFile{"a folder in its place", [](const fs::path& f) { fs::create_directory(f); }}),
    [](const auto& param) {
        std::string name = param.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// The write-ahead log beside an unusable file belongs to it: it goes along, so the copy set
// aside keeps whatever can still be recovered from the pair.
TEST_F(SqliteSettingsTest, ALogLeftBesideAnUnusableFileGoesAsideWithIt) {
    const std::string leftOver = Garbage(1000);
    WriteBytes(File(), Garbage(4096));
    WriteBytes(File().string() + "-wal", leftOver);
    WriteBytes(File().string() + "-shm", Garbage(100));

    auto s = Open();
    const auto asides = Asides();
    ASSERT_EQ(asides.size(), 1u);
    EXPECT_TRUE(ReadBytes(asides[0].string() + "-wal") == leftOver);
    s->SetInt("WatchAd (3)", 1);
    EXPECT_EQ(s->GetInt("WatchAd (3)"), 1);
}

// A second copy of the game finding the file locked must leave it alone: it is good, and the
// first copy is still writing to it.
TEST_F(SqliteSettingsTest, AFileLockedByAnotherProcessIsNotMovedAside) {
    {
        auto s = Open();
        s->SetInt("WatchAd (1)", 1);
    }
    // Rollback mode lets a writer lock readers out, which a write-ahead log never does.
    ExecSql(File(), "PRAGMA journal_mode = DELETE;");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(other, "BEGIN EXCLUSIVE; UPDATE settings SET value = 2;", nullptr, nullptr, nullptr),
        SQLITE_OK);

    auto s = Open();
    EXPECT_EQ(Errors(), 1);
    EXPECT_TRUE(capture->Contains("in use by another process", LogLevel::Error));
    EXPECT_TRUE(Asides().empty());
    s->SetInt("WatchAd (2)", 1);  // kept in memory for this run
    EXPECT_EQ(s->GetInt("WatchAd (2)"), 1);

    sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(Open()->GetInt("WatchAd (1)"), 1);
}

TEST_F(SqliteSettingsTest, ADataFolderThatCannotBeMadeFallsBackToMemory) {
    const fs::path blocker = dir.path() / "blocker";
    WriteBytes(blocker, "a file, not a folder");
    for (const fs::path& dataDir : {blocker, blocker / "below"}) {
        SCOPED_TRACE(dataDir.string());
        capture->lines.clear();
        auto s = SqliteSettings::Open(dataDir, log);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(Errors(), 1);
        EXPECT_TRUE(capture->Contains("in memory", LogLevel::Error));
        EXPECT_EQ(s->GetInt("WatchAd (1)", 4), 4);
        s->SetInt("WatchAd (1)", 1);
        EXPECT_EQ(s->GetInt("WatchAd (1)"), 1);
    }
    EXPECT_EQ(ReadBytes(blocker), "a file, not a folder");
}

// A write that fails mid-run (here: the file size limit, as a full disk would) keeps the game
// going on what was stored so far, in memory, with one error line.
TEST_F(SqliteSettingsTest, AFailedWriteKeepsEverythingInMemoryForTheRestOfTheRun) {
    const int status = RunInChild([&] {
        auto sink = std::make_shared<CaptureSink>();
        Log childLog;
        childLog.AddSink(sink);
        auto s = SqliteSettings::Open(dir.path(), childLog);
        s->SetInt("WatchAd (1)", 1);
        s->SetFloat("volume", 0.5f);
        s->SetString("AdPosition", "Top");

        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64 * 1024, 64 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        s->SetString("big", std::string(256 * 1024, 'z'));

        int failures = 0;
        failures += !sink->Contains("in memory", LogLevel::Error);
        failures += s->GetString("big").size() != 256 * 1024;
        failures += s->GetInt("WatchAd (1)") != 1;
        failures += s->GetFloat("volume") != 0.5f;
        failures += s->GetString("AdPosition") != "Top";
        failures += s->GetInt("AdPosition", -1) != -1;  // types survive the copy
        s->DeleteKey("volume");
        failures += s->HasKey("volume");
        _exit(failures);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "checks failed in the child";

    auto s = Open();  // what was stored before the failure is still on disk
    EXPECT_EQ(s->GetInt("WatchAd (1)"), 1);
    EXPECT_EQ(Errors(), 0);
}

}  // namespace
}  // namespace ws
