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
        UnusableFile{"other columns", [](const fs::path& f) {
                         ExecSql(f, "CREATE TABLE settings (name TEXT, val); PRAGMA user_version = 1;");
                     }}),
    [](const auto& param) {
        std::string name = param.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// A damaged page costs the settings on that page, not the rest: what can still be read, from
// either end of the table, goes into the fresh store.
TEST_F(SqliteSettingsTest, ADamagedFileGivesUpOnlyTheSettingsOnItsDamagedPage) {
    const int kFillers = 2000;
    {
        auto s = Open();
        for (int i = 1; i <= 3; ++i) s->SetInt("WatchAd (" + std::to_string(i) + ")", 1);
        s->SetInt("zz last", 7);
    }
    ExecSql(File(),
            "WITH RECURSIVE n(i) AS (SELECT 10000 UNION ALL SELECT i + 1 FROM n WHERE i < 11999) "
            "INSERT INTO settings SELECT 'filler ' || i, replace(hex(zeroblob(50)), '0', 'f') FROM n;");
    std::string bytes = ReadBytes(File());
    const size_t pages = bytes.size() / 4096;
    ASSERT_GT(pages, 40u);
    bytes.replace(pages / 2 * 4096, 4096, Garbage(4096));  // a leaf page in the middle of the table
    WriteBytes(File(), bytes);

    auto s = Open();
    ASSERT_EQ(Asides().size(), 1u);
    EXPECT_EQ(Errors(), 1);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(s->GetInt("WatchAd (" + std::to_string(i) + ")"), 1) << i;
    EXPECT_EQ(s->GetInt("zz last"), 7) << "read from the far end";
    int carried = 0;
    for (int i = 0; i < kFillers; ++i) {
        const std::string v = s->GetString("filler " + std::to_string(10000 + i));
        EXPECT_TRUE(v.empty() || v == std::string(100, 'f'));
        carried += !v.empty();
    }
    EXPECT_GT(carried, kFillers - 100) << "only one page's worth is lost";
    EXPECT_LT(carried, kFillers);
    EXPECT_TRUE(capture->Contains("carried over the " + std::to_string(carried + 4) + " settings", LogLevel::Error));
    s.reset();
    EXPECT_EQ(Open()->GetInt("WatchAd (2)"), 1) << "carried into the new file, not only into memory";
}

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

// A file that SQLite cannot open for a reason other than its contents (a full disk, a read-only
// folder, a folder in its place) is not moved aside: it stays exactly as it was, the run reads
// what it holds and keeps changes in memory, and the next start uses it again.
class LeftAloneTest : public SqliteSettingsTest {
protected:
    void StoreUnlocks() {
        auto s = Open();
        for (int i = 1; i <= 3; ++i) s->SetInt("WatchAd (" + std::to_string(i) + ")", 1);
        s->SetFloat("volume", 0.25f);
        s->SetString("AdPosition", "Top");
    }

    // Opens the store in a child after `fault` has set up the trouble; true when the child found
    // every check good. `readable`: the stored values are there for the run.
    bool OpenInTrouble(const std::function<bool()>& fault, bool readable) {
        const int status = RunInChild([&] {
            if (!fault()) _exit(99);
            auto sink = std::make_shared<CaptureSink>();
            Log childLog;
            childLog.AddSink(sink);
            auto s = SqliteSettings::Open(dir.path(), childLog);
            int failures = 0;
            failures += sink->lines.size() != 1;
            failures += !sink->Contains("it is left as it is and tried again next start", LogLevel::Error);
            for (int i = 1; i <= 3; ++i) failures += s->GetInt("WatchAd (" + std::to_string(i) + ")") != (readable ? 1 : 0);
            failures += readable && s->GetFloat("volume") != 0.25f;
            failures += readable && s->GetString("AdPosition") != "Top";
            s->SetInt("WatchAd (1)", 5);  // kept in memory for the run
            failures += s->GetInt("WatchAd (1)") != 5;
            _exit(failures);
        });
        if (WIFEXITED(status) && WEXITSTATUS(status) == 99) return false;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "checks failed in the child: " << status;
        return true;
    }

    // Opens the store once from a data folder that cannot be written; false when that cannot be
    // arranged here.
    bool ReadOnlyRun();

    void ExpectUsedAgainAsBefore(const std::string& before) {
        EXPECT_TRUE(ReadBytes(File()) == before) << "the file was changed";
        EXPECT_TRUE(Asides().empty());
        auto s = Open();
        for (int i = 1; i <= 3; ++i) EXPECT_EQ(s->GetInt("WatchAd (" + std::to_string(i) + ")"), 1) << i;
        EXPECT_EQ(Errors(), 0);
    }
};

// Too little room for SQLite's shared-memory index: here a file size limit of 4 KB, which fails
// its writes as a full disk does.
TEST_F(LeftAloneTest, ADiskTooFullForTheIndexKeepsTheUnlocks) {
    StoreUnlocks();
    const std::string before = ReadBytes(File());
    ASSERT_TRUE(OpenInTrouble(
        [] {
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{4096, 4096};
            return setrlimit(RLIMIT_FSIZE, &limit) == 0;
        },
        true));
    ExpectUsedAgainAsBefore(before);
}

TEST_F(LeftAloneTest, AReadOnlyDataFolderStillReadsTheStoredSettings) {
    StoreUnlocks();
    const std::string before = ReadBytes(File());
    for (const bool withIndex : {false, true}) {
        SCOPED_TRACE(withIndex ? "an index left beside the file" : "the file alone");
        if (withIndex) {  // as a run that could not open the file leaves it
            WriteBytes(File().string() + "-shm", "");
            WriteBytes(File().string() + "-wal", "");
        }
        if (!ReadOnlyRun()) GTEST_SKIP() << "cannot drop root here";
        ExpectUsedAgainAsBefore(before);
    }
}

bool LeftAloneTest::ReadOnlyRun() {
    // Root writes anywhere, so as root the child drops to nobody, whom the folder lets in to read.
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const bool ran = OpenInTrouble(
        [] {
            if (geteuid() != 0) return true;
            return setgid(65534) == 0 && setuid(65534) == 0;
        },
        true);
    fs::permissions(dir.path(), fs::perms::owner_all);
    return ran;
}

TEST_F(LeftAloneTest, AFolderInThePlaceOfTheFileStays) {
    fs::create_directory(File());
    WriteBytes(File() / "inside", "something");
    ASSERT_TRUE(OpenInTrouble([] { return true; }, false));
    EXPECT_TRUE(Asides().empty());
    EXPECT_EQ(ReadBytes(File() / "inside"), "something");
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
