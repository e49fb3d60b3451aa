// The analytics service: events stored exactly as sent with a hosted service's verdict, batches
// written at frame end, on pause, when full and on destruction, a store that survives a kill,
// the JSON-lines dump, the dependency check's thread, and recovery from unusable files.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <thread>

#include "platform/services/analytics/event_rules.h"
#include "platform/services/analytics/recording_analytics.h"
#include "platform/services/analytics/sqlite_analytics.h"
#include "tests/support/test_world.h"

namespace ws {
namespace {

using test::RunInChild;

namespace fs = std::filesystem;
using nlohmann::json;

// Binary mode keeps every byte, so two results can be compared to prove that a file did not
// change. A file that cannot be opened gives an empty string, not an error.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The stream is a temporary, so it is flushed and closed at the end of the statement, and the
// bytes are in the file before the next step opens it.
void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Runs SQL on the file directly, as another program would; the SQLite result code.
int ExecSql(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    // A plain open creates the file when it is missing, which the cases with foreign tables rely
    // on: they are given a path where nothing exists yet.
    sqlite3_open(file.c_str(), &db);
    // Execution stops at the first statement that fails, and that statement's code is the one
    // returned.
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return rc;
}

// The name column byte for byte, which the dump cannot show for text that is not UTF-8.
std::vector<std::string> StoredNames(const fs::path& file) {
    std::vector<std::string> names;
    sqlite3* db = nullptr;
    // Read-only, so looking at the names can neither create the file nor change it.
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM events ORDER BY id", -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        // Read as bytes with a length, because a C string would end at the first NUL: the 10-byte
        // name with a NUL in it would come back as 3 bytes. SQLite hands out a null pointer for a
        // zero-length value, hence the fallback to an empty string below. The bytes are copied at
        // once since the next step invalidates them.
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, 0));
        names.emplace_back(bytes ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return names;
}

// Gives each test a temporary folder, a captured log and a clock it can set by hand. A store
// writes what it still holds when it is destroyed, so tests close it with an inner scope or
// reset() before reading the file, and open it again in the same folder to play the next start of
// the app.
class AnalyticsStoreTest : public ::testing::Test {
protected:
    // Members are built before the constructor body runs, so the sink already exists here although
    // it is declared after the log.
    AnalyticsStoreTest() { log.AddSink(capture); }

    std::unique_ptr<SqliteAnalytics> Open() { return std::make_unique<SqliteAnalytics>(dir.path(), log, clock); }
    fs::path File() const { return dir.path() / SqliteAnalytics::kFileName; }

    // The dump, each line parsed back; fails the test on a line that is not one JSON object.
    std::vector<json> Dump() {
        std::ostringstream out;
        std::string error;
        EXPECT_TRUE(DumpAnalytics(dir.path(), out, &error)) << error;
        std::vector<json> lines;
        std::istringstream in(out.str());
        // A raw line end inside a name would cut one object into two pieces here, and neither
        // piece would parse.
        for (std::string line; std::getline(in, line);) {
            // The last argument turns exceptions off: a bad line becomes a discarded value, which
            // is not an object, so the test records a failure and goes on.
            json parsed = json::parse(line, nullptr, false);
            EXPECT_TRUE(parsed.is_object()) << line;
            lines.push_back(std::move(parsed));
        }
        return lines;
    }
    std::vector<std::string> DumpedNames() {
        std::vector<std::string> names;
        for (const json& line : Dump()) names.push_back(line["name"]);
        return names;
    }
    // Counts over the whole life of the fixture, so a test that opens the store twice sees the
    // errors of both openings together.
    long Errors() const {
        return std::count_if(capture->lines.begin(), capture->lines.end(),
                             [](const LogLine& l) { return l.level == LogLevel::Error; });
    }

    // Declared first and so destroyed last, after the other members are gone.
    test::TempDir dir;
    Log log;
    std::shared_ptr<CaptureSink> capture = std::make_shared<CaptureSink>();
    // Stores made by Open() take an event's game time from this object at the moment of logging,
    // so setting clock.time before LogEvent decides what is stored.
    Time clock;
};

// --- what is stored ---

TEST_F(AnalyticsStoreTest, EventsAreStoredInOrderWithNamesAndParamsExactlyAsSent) {
    // Each name could be damaged in its own way: quotes and a semicolon by SQL built from text,
    // the empty name by being taken for a missing one, the NUL by C strings, the last by a UTF-8
    // conversion. The explicit length 10 is 3 + 1 + 6 characters; without it the string would end
    // at the NUL.
    const std::vector<std::string> names = {
        "Admob_iAd_NoInventery_H_Ecpm",
        "Interstitial failed to load: No fill. (code 3)",  // free text, as the ad code sends it
        "Level_Play_Now_Open_0.MainMenu",
        "x'); DROP TABLE events; --",
        "",
        std::string("nul\0inside", 10),
        "caf\xC3\xA9 \xE2\x9C\x93",
        "not utf-8 \xFF\xFE",
    };
    {
        auto analytics = Open();
        for (size_t i = 0; i < names.size(); ++i) {
            // Steps of one half are exact in binary, so the fourth event (i = 3) is stamped 1.5
            // with no rounding.
            clock.time = 0.5 * static_cast<double>(i);
            analytics->LogEvent(names[i]);
        }
        clock.time = 7.25;
        // One value for each kind that must survive the trip: text, a whole number, a fraction,
        // and a real that happens to be whole.
        analytics->LogEvent("with_params", {{"text", "Now_Open_1"}, {"count", 3}, {"ratio", 0.25}, {"whole", 2.0}});
    }
    std::vector<std::string> expected = names;
    expected.push_back("with_params");
    // The raw column is checked first, because the dump below changes the name that is not UTF-8
    // and could not prove that it was stored untouched.
    EXPECT_EQ(StoredNames(File()), expected);

    const auto lines = Dump();
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(lines[i]["seq"], static_cast<int64_t>(i + 1));
        EXPECT_EQ(lines[i]["run"], 1);
        EXPECT_DOUBLE_EQ(lines[i]["game_time"].get<double>(), 0.5 * static_cast<double>(i));
        // An event sent without parameters dumps an empty object, not null, so a reader can always
        // treat the field as an object.
        EXPECT_EQ(lines[i]["params"], json::object());
    }
    EXPECT_EQ(lines[5]["name"], std::string("nul\0inside", 10));
    EXPECT_EQ(lines[6]["name"], "caf\xC3\xA9 \xE2\x9C\x93");
    // Kept with a replacement character in the dump, which stays valid JSON.
    EXPECT_EQ(lines[7]["name"], "not utf-8 \xEF\xBF\xBD\xEF\xBF\xBD");

    const json& last = lines.back();
    EXPECT_DOUBLE_EQ(last["game_time"].get<double>(), 7.25);
    EXPECT_EQ(last["params"]["text"], "Now_Open_1");
    EXPECT_TRUE(last["params"]["count"].is_number_integer());
    EXPECT_EQ(last["params"]["count"], 3);
    EXPECT_DOUBLE_EQ(last["params"]["ratio"].get<double>(), 0.25);
    EXPECT_TRUE(last["params"]["whole"].is_number_float()) << "a real 2.0 must not come back as the whole 2";
    EXPECT_EQ(Errors(), 0);

    // The store only grows.
    EXPECT_NE(ExecSql(File(), "DELETE FROM events"), SQLITE_OK);
    // ExecSql uses a connection of its own that knows nothing of the service, so the refusal has
    // to come from the database file itself. The row count below shows that neither statement took
    // partial effect.
    EXPECT_NE(ExecSql(File(), "UPDATE events SET name = 'x'"), SQLITE_OK);
    EXPECT_EQ(StoredNames(File()).size(), expected.size());
}

struct VerdictCase {
    const char* what;
    std::string name;
    AnalyticsParams params;
    const char* reason;  // null when accepted, else a part of the reason
};

// The names p0, p1 and so on are valid and all different, so only the rule on the number of
// parameters can reject the result.
AnalyticsParams ManyParams(int count) {
    AnalyticsParams params;
    for (int i = 0; i < count; ++i) params.push_back({"p" + std::to_string(i), i});
    return params;
}

// Counts pieces, not bytes: a two-byte letter repeated 100 times is 200 bytes but 100 characters,
// which tells apart the two ways to measure a value's length.
std::string Repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

TEST_F(AnalyticsStoreTest, EachEventCarriesTheVerdictOfAHostedService) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Limits are tested from both sides: "a" plus 39 digits is 40 characters and passes, "a" plus
    // 40 is 41 and fails with the length in the reason. The same goes for 25 and 26 parameters and
    // for values of 100 and 101 characters. The last case shows that the length limit on values
    // does not apply to the digits of a number.
    const std::vector<VerdictCase> cases = {
        {"valid name", "Admob_rAd_Loaded_H_Ecpm", {}, nullptr},
        {"40 characters", "a" + std::string(39, '1'), {}, nullptr},
        {"41 characters", "a" + std::string(40, '1'), {}, "name is longer than 40 characters (41)"},
        {"starts with a digit", "5_DryChilieChicken", {}, "name does not start with a letter"},
        {"starts with an underscore", "_hidden", {}, "name does not start with a letter"},
        {"space", "Level_Play_Now Open", {}, "name holds characters other than letters, digits and underscores"},
        {"punctuation", "Level_Play_0.MainMenu", {}, "other than letters, digits and underscores"},
        {"letter outside ASCII", "caf\xC3\xA9", {}, "other than letters, digits and underscores"},
        {"empty name", "", {}, "name is empty"},
        {"25 params", "ok", ManyParams(25), nullptr},
        {"26 params", "ok", ManyParams(26), "more than 25 parameters (26)"},
        {"100-character value", "ok", {{"level", std::string(100, 'v')}}, nullptr},
        {"100 characters of two bytes", "ok", {{"level", Repeat("\xC3\xA9", 100)}}, nullptr},
        {"101-character value", "ok", {{"level", std::string(101, 'v')}}, "parameter 'level' is longer than 100 characters (101)"},
        {"bad param name", "ok", {{"level name", "x"}}, "parameter name 'level name' holds characters"},
        {"param name of 41", "ok", {{"p" + std::string(40, 'x'), 1}}, "is longer than 40 characters (41)"},
        {"param name with a digit first", "ok", {{"1st", 1}}, "parameter name '1st' does not start with a letter"},
        {"same param twice", "ok", {{"level", 1}, {"level", 2}}, "parameter name 'level' appears more than once"},
        {"value not UTF-8", "ok", {{"level", "\xC3("}}, "parameter 'level' is not valid UTF-8"},
        {"value cut short", "ok", {{"level", "ab\xE2\x9C"}}, "is not valid UTF-8"},
        {"real not finite", "ok", {{"value", nan}}, "parameter 'value' is not a finite number"},
        {"long numbers are fine", "ok", {{"value", int64_t{1} << 60}, {"other", 1e300}}, nullptr},
    };
    {
        auto analytics = Open();
        for (const VerdictCase& c : cases) analytics->LogEvent(c.name, c.params);
    }
    const auto lines = Dump();
    // Rows are matched to cases by position, so the count must agree before any line is looked at.
    ASSERT_EQ(lines.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const VerdictCase& c = cases[i];
        SCOPED_TRACE(c.what);
        const json& line = lines[i];
        if (!c.reason) {
            EXPECT_EQ(line["accepted"], true);
            EXPECT_TRUE(line["reason"].is_null()) << line["reason"];
        } else {
            EXPECT_EQ(line["accepted"], false);
            // Must stop here on failure, because get<std::string>() on the next line throws for a
            // value that is not a string.
            ASSERT_TRUE(line["reason"].is_string());
            EXPECT_NE(line["reason"].get<std::string>().find(c.reason), std::string::npos) << line["reason"];
        }
    }
    // Every broken rule is named, not just the first.
    const EventVerdict both = JudgeEvent("9 lives", ManyParams(26));
    EXPECT_FALSE(both.accepted);
    // Faults of the name share one "name" and are joined by commas; a semicolon starts the next
    // subject. "9 lives" breaks two name rules, the leading digit and the space, and the 26
    // parameters add the third part.
    EXPECT_EQ(both.reason,
              "name does not start with a letter, holds characters other than letters, digits and underscores; "
              "more than 25 parameters (26)");
}

TEST_F(AnalyticsStoreTest, LevelStartAndLevelUpAreTheStandardEvents) {
    RecordingAnalytics recording;
    {
        auto analytics = Open();
        // Both services are called through the base class, so the recorder that tests use is held
        // to the same event names and parameter keys as the real store. The keys differ on purpose
        // in the check: level_name for a start, level for a level up.
        for (AnalyticsService* service : {static_cast<AnalyticsService*>(analytics.get()),
                                          static_cast<AnalyticsService*>(&recording)}) {
            service->LevelStart("MainMenu");
            service->LevelUp("Now_Open_1_SelectionScene");
        }
    }
    const auto lines = Dump();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["name"], "level_start");
    EXPECT_EQ(lines[0]["params"], json({{"level_name", "MainMenu"}}));
    EXPECT_EQ(lines[1]["name"], "level_up");
    EXPECT_EQ(lines[1]["params"], json({{"level", "Now_Open_1_SelectionScene"}}));
    EXPECT_EQ(lines[0]["accepted"], true);
    EXPECT_EQ(lines[1]["accepted"], true);

    const std::vector<RecordedEvent> expected = {
        {"level_start", {{"level_name", "MainMenu"}}},
        {"level_up", {{"level", "Now_Open_1_SelectionScene"}}},
    };
    EXPECT_EQ(recording.events(), expected);
}

// --- when batches are written ---

// Logs one event when the app is paused, as a game component may.
class PauseReporter : public Component {
public:
    // Does nothing on resume, so the event count stays at four when the test ends the pause.
    void OnAppPause(bool paused) override {
        if (paused) world().Service<AnalyticsService>()->LogEvent("paused_by_component");
    }
};

TEST_F(AnalyticsStoreTest, BatchesAreWrittenAtFrameEndOnPauseWhenFullAndOnDestruction) {
    test::TestWorld tw;
    auto owned = std::make_shared<SqliteAnalytics>(dir.path(), log, tw->time());
    // Ownership moves to the world on the next line; the reference stays good only until the world
    // lets go of the service near the end of the test.
    SqliteAnalytics& analytics = *owned;
    ProvideAnalytics(tw.world(), std::move(owned));
    tw.Create("pause reporter").AddComponent<PauseReporter>();
    tw.Frames(1);

    analytics.LogEvent("first");
    analytics.LogEvent("second");
    // The dump reads the file and not the service's buffer, so an empty result means that nothing
    // has been written yet.
    EXPECT_TRUE(DumpedNames().empty()) << "written before the frame ended";
    tw.Frames(1);
    EXPECT_EQ(DumpedNames(), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(analytics.buffered(), 0u);

    analytics.LogEvent("before_pause");
    // Two events are on disk already. The pause must add both the one waiting in the buffer and
    // the one the component logs during the pause itself, 2 + 2 = 4, so the write has to come
    // after the components were told.
    tw->SetAppPaused(true);  // no frame runs while paused
    EXPECT_EQ(DumpedNames().size(), 4u);
    EXPECT_EQ(DumpedNames().back(), "paused_by_component");
    tw->SetAppPaused(false);

    // Starts at 1 and so logs one event fewer than a full batch. The file must still hold four
    // events, and the next one tips the batch over.
    for (size_t i = 1; i < SqliteAnalytics::kBatchSize; ++i) analytics.LogEvent("bulk");
    EXPECT_EQ(DumpedNames().size(), 4u);
    analytics.LogEvent("bulk");  // the batch is full
    EXPECT_EQ(DumpedNames().size(), 4u + SqliteAnalytics::kBatchSize);

    analytics.LogEvent("last_words");
    // Destroys the service, which writes the event still buffered. The reference taken above
    // dangles from here on.
    tw->Provide<AnalyticsService>(nullptr);  // the world's reference was the last one
    EXPECT_EQ(DumpedNames().back(), "last_words");
    EXPECT_EQ(Errors(), 0);
}

// A flush that has returned is on disk; what was not flushed is simply missing, and the file is
// whole either way.
TEST_F(AnalyticsStoreTest, AKilledProcessLeavesEveryFlushedEventInAReadableStore) {
    const int status = RunInChild([&] {
        Log quiet;
        Time childClock;
        SqliteAnalytics analytics(dir.path(), quiet, childClock);
        for (const char* name : {"one", "two", "three"}) analytics.LogEvent(name);
        analytics.Flush();
        analytics.LogEvent("never_flushed");
        // SIGKILL cannot be caught, so no destructor and no exit handler gets a chance to write
        // the last event; it is lost with the buffer.
        raise(SIGKILL);
    });
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(DumpedNames(), (std::vector<std::string>{"one", "two", "three"}));

    auto analytics = Open();
    EXPECT_EQ(Errors(), 0) << "the store was not usable after the kill";
    // The killed run keeps its number 1 although it never closed the store, so the next opening is
    // run 2.
    EXPECT_EQ(analytics->runId(), 2);
}

// Killed from outside while it writes batch after batch: the file holds whole batches only, with
// no gap, and at least every batch the child had reported written.
TEST_F(AnalyticsStoreTest, AKillDuringWritesKeepsWholeBatchesOnly) {
    constexpr int kPerBatch = 10;
    // The child sends its running total through this pipe after each flush, so a number the parent
    // has read stands for events already written.
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        Log quiet;
        Time childClock;
        SqliteAnalytics analytics(dir.path(), quiet, childClock);
        for (int64_t written = 0;;) {
            // The value n counts on across batches: the third batch carries 20 to 29. It therefore
            // equals the row's position in the file, which the parent uses to find gaps.
            for (int i = 0; i < kPerBatch; ++i) analytics.LogEvent("tick", {{"n", written + i}});
            analytics.Flush();
            written += kPerBatch;
            // The loop has no other way out than this failed write or the kill. _exit keeps the
            // child from running on into the parent's copy of the test program.
            if (write(pipeFds[1], &written, sizeof written) != sizeof written) _exit(1);
        }
    }
    // The parent must drop its own write end, or read() would wait forever if the child died early
    // instead of reporting end of file.
    close(pipeFds[1]);
    int64_t reported = 0;
    // Ends once 300 events, 30 batches, are reported, or when the child stops sending. In the
    // second case reported stays too low and the check after the kill fails the test.
    while (reported < 300 && read(pipeFds[0], &reported, sizeof reported) == sizeof reported) {
    }
    // Not right on the report, where the child is still between batches: a moment later it is
    // most likely inside one.
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    kill(pid, SIGKILL);
    int status = 0;
    // Waits until the child is really gone, so nothing writes to the store while it is being
    // checked.
    waitpid(pid, &status, 0);
    close(pipeFds[0]);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_GE(reported, 300);

    const auto lines = Dump();
    // More than reported is fine: the child can finish batches after the last number the parent
    // read.
    EXPECT_GE(static_cast<int64_t>(lines.size()), reported);
    EXPECT_EQ(lines.size() % kPerBatch, 0u) << "a batch was written in part";
    for (size_t i = 0; i < lines.size(); ++i) {
        ASSERT_EQ(lines[i]["seq"], static_cast<int64_t>(i + 1));
        ASSERT_EQ(lines[i]["params"]["n"], static_cast<int64_t>(i));
    }
    // Opening alone is the check: a store that needed to be replaced or could not be used would
    // log an error.
    Open();
    EXPECT_EQ(Errors(), 0);
}

// --- the dump ---

TEST_F(AnalyticsStoreTest, DumpPrintsOneJsonObjectPerEventAcrossRuns) {
    // A missing store counts as a store without events: the dump succeeds and prints nothing.
    std::ostringstream nothing;
    EXPECT_TRUE(DumpAnalytics(dir.path(), nothing));
    EXPECT_EQ(nothing.str(), "") << "no store yet";
    EXPECT_FALSE(fs::exists(File())) << "the dump must not create the store";

    {
        auto analytics = Open();
        analytics->LevelStart("MainMenu");
        analytics->LogEvent("Ad failed: \"no fill\"\n\tretrying");
    }
    {
        // A second opening of the same folder stands for the next start of the app and gets the
        // next run number.
        auto analytics = Open();
        analytics->LogEvent("Level_Complete_Now_Open_1");
    }
    std::ostringstream out;
    ASSERT_TRUE(DumpAnalytics(dir.path(), out));
    const std::string text = out.str();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << "one line per event, even with a line end in a name";

    const auto lines = Dump();
    ASSERT_EQ(lines.size(), 3u);
    const std::regex utc(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
    for (const json& line : lines) {
        std::vector<std::string> keys;
        for (auto it = line.begin(); it != line.end(); ++it) keys.push_back(it.key());
        std::sort(keys.begin(), keys.end());
        // Compared as a whole sorted list, so an added key fails the test as surely as a missing
        // one, while the order of the keys in the line does not matter.
        EXPECT_EQ(keys, (std::vector<std::string>{"accepted", "game_time", "name", "params", "reason", "run", "seq",
                                                  "time"}));
        EXPECT_TRUE(std::regex_match(line["time"].get<std::string>(), utc)) << line["time"];
        EXPECT_TRUE(line["params"].is_object());
    }
    EXPECT_EQ(lines[1]["name"], "Ad failed: \"no fill\"\n\tretrying");
    EXPECT_EQ(lines[1]["accepted"], false);
    EXPECT_EQ(lines[0]["run"], 1);
    EXPECT_EQ(lines[1]["run"], 1);
    EXPECT_EQ(lines[2]["run"], 2);
    EXPECT_EQ(lines[2]["seq"], 1) << "each run counts from 1";
    // The time is UTC text of fixed width, largest unit first, so comparing the strings compares
    // the times. Equal is allowed because both runs can fall in the same millisecond.
    EXPECT_LE(lines[0]["time"].get<std::string>(), lines[2]["time"].get<std::string>());
}

TEST_F(AnalyticsStoreTest, DumpOfAnUnreadableStoreFailsWithTheReason) {
    WriteBytes(File(), "not a database, just words\n");
    std::ostringstream out;
    std::string error;
    EXPECT_FALSE(DumpAnalytics(dir.path(), out, &error));
    EXPECT_NE(error.find(File().string()), std::string::npos) << error;
    // A failed dump prints nothing, so no reader takes half an output for the whole.
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(ReadBytes(File()), "not a database, just words\n") << "the dump must not touch a bad file";
}

// --- the dependency check ---

TEST_F(AnalyticsStoreTest, TheDependencyCheckAnswersOnAThreadOfItsOwn) {
    auto analytics = Open();
    std::promise<std::pair<DependencyStatus, std::thread::id>> answered;
    // The answer uses local variables by reference from another thread, so the test must wait for
    // it before they go out of scope.
    analytics->CheckDependencies([&](DependencyStatus status) {
        analytics->SetCollectionEnabled(false);  // the one call an answer may make
        answered.set_value({status, std::this_thread::get_id()});
    });
    auto future = answered.get_future();
    // The time limit turns an answer that never comes into a failed test instead of one that
    // hangs.
    ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    const auto [status, thread] = future.get();
    EXPECT_EQ(status, DependencyStatus::Available);
    EXPECT_NE(thread, std::this_thread::get_id());

    // The answer switched collection off before it set the promise, and get() returned after that,
    // so the change is sure to be visible on this thread.
    EXPECT_FALSE(analytics->collectionEnabled());
    analytics->LogEvent("dropped_while_off");
    analytics->SetCollectionEnabled(true);
    analytics->LogEvent("kept");
    // Destroys the store and thereby writes the buffer. The event logged while collection was off
    // must not turn up: it is dropped, not held back until collection is on again.
    analytics.reset();
    EXPECT_EQ(DumpedNames(), std::vector<std::string>{"kept"});
}

TEST_F(AnalyticsStoreTest, WithoutAStoreTheCheckSaysSoAndEventsAreDropped) {
    // A folder cannot be made below a plain file, whoever runs the test; missing permissions would
    // not stop root.
    const fs::path blocker = dir.path() / "blocker";
    WriteBytes(blocker, "a file where the data folder should be");
    SqliteAnalytics analytics(blocker / "data", log, clock);
    EXPECT_EQ(Errors(), 1);
    EXPECT_TRUE(capture->Contains("events of this run are not stored", LogLevel::Error));
    // Run number 0 means that this run has no store.
    EXPECT_EQ(analytics.runId(), 0);

    std::promise<DependencyStatus> answered;
    analytics.CheckDependencies([&](DependencyStatus status) { answered.set_value(status); });
    EXPECT_EQ(answered.get_future().get(), DependencyStatus::StoreUnavailable);
    EXPECT_EQ(DependencyStatusName(DependencyStatus::StoreUnavailable), "StoreUnavailable");
    analytics.LogEvent("lost");
    analytics.Flush();
    // Without a store the buffer must not fill up either, or a long run would keep gathering
    // events that have nowhere to go.
    EXPECT_EQ(analytics.buffered(), 0u);
    EXPECT_EQ(Errors(), 1) << "the loss is reported once, not per event";
}

TEST(RecordingAnalyticsTest, HoldsChecksUntilAnsweredThenAnswersOffTheMainThread) {
    RecordingAnalytics analytics;
    // Has no lock. The test reads it right after AnswerDependencyChecks, so it counts on that call
    // returning only when both answers have run.
    std::vector<std::pair<DependencyStatus, std::thread::id>> answers;
    for (int i = 0; i < 2; ++i)
        analytics.CheckDependencies(
            [&](DependencyStatus status) { answers.push_back({status, std::this_thread::get_id()}); });
    EXPECT_EQ(analytics.pendingDependencyChecks(), 2u);
    EXPECT_TRUE(answers.empty());

    analytics.AnswerDependencyChecks(DependencyStatus::StoreUnavailable);
    ASSERT_EQ(answers.size(), 2u);
    for (const auto& [status, thread] : answers) {
        EXPECT_EQ(status, DependencyStatus::StoreUnavailable);
        EXPECT_NE(thread, std::this_thread::get_id());
    }
    EXPECT_EQ(analytics.pendingDependencyChecks(), 0u);

    analytics.LogEvent("Level_Play_Now_Open_1", {});
    analytics.SetCollectionEnabled(false);
    analytics.LogEvent("dropped");
    analytics.SetCollectionEnabled(true);
    analytics.LogEvent("with_value", {{"value", 1.5}});
    EXPECT_EQ(analytics.names(), (std::vector<std::string>{"Level_Play_Now_Open_1", "with_value"}));
    // Index 1 is the event logged after collection was switched on again; the dropped one leaves
    // no gap.
    EXPECT_EQ(analytics.events()[1].params, (AnalyticsParams{{"value", 1.5}}));
}

// Game code that logs from an ad network's thread must be caught in debug builds; release
// builds go on.
TEST_F(AnalyticsStoreTest, UseOffTheMainThreadAssertsInDebugBuilds) {
    // The statement under test starts a thread, and a forked copy of a threaded process is
    // fragile. This style starts the test program afresh for the death check instead.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto stored = Open();
    RecordingAnalytics recording;
    for (AnalyticsService* service :
         {static_cast<AnalyticsService*>(stored.get()), static_cast<AnalyticsService*>(&recording)}) {
        // Where asserts are compiled in, the statement must die with this message; where they are
        // not, it simply runs and must come through. The join is part of the statement, so the
        // thread has ended before the check is over.
        EXPECT_DEBUG_DEATH(std::thread([&] { service->LogEvent("from_a_network_thread"); }).join(),
                           "off the main thread");
    }
}

// --- files that cannot be used ---

struct UnusableStore {
    const char* name;
    // Gets the path where the store would be, with nothing there yet, and must leave an unusable
    // file in that place.
    std::function<void(const fs::path& file)> make;
};

// GoogleTest finds this by its name and argument and prints the case's name with a failure;
// otherwise it would print the raw bytes of the struct.
void PrintTo(const UnusableStore& c, std::ostream* os) { *os << c.name; }

class UnusableStoreTest : public AnalyticsStoreTest, public ::testing::WithParamInterface<UnusableStore> {};

TEST_P(UnusableStoreTest, IsMovedAsideWithOneErrorAndAFreshStoreTakesTheEvents) {
    GetParam().make(File());
    // Taken before the service sees the file, so the copy moved aside can be compared with what
    // was really there.
    const std::string before = ReadBytes(File());
    {
        auto analytics = Open();
        EXPECT_EQ(Errors(), 1);
        EXPECT_TRUE(capture->Contains("moved it to", LogLevel::Error));
        analytics->LogEvent("after_recovery");
    }
    std::vector<fs::path> asides;
    // A date and a time of digits, then an optional counter for a name that is already taken.
    const std::regex name(R"(analytics\.sqlite\.corrupt-\d{8}-\d{6}(-\d+)?)");
    for (auto& entry : fs::directory_iterator(dir.path()))
        if (std::regex_match(entry.path().filename().string(), name)) asides.push_back(entry.path());
    ASSERT_EQ(asides.size(), 1u);
    // Compared inside EXPECT_TRUE so that a mismatch prints only the message and not kilobytes of
    // binary data.
    EXPECT_TRUE(ReadBytes(asides[0]) == before) << "the file was changed before it was moved aside";

    EXPECT_EQ(DumpedNames(), std::vector<std::string>{"after_recovery"});
    Open();
    // Still the one error from the first opening: the log capture lives as long as the fixture, so
    // a second recovery would make it two.
    EXPECT_EQ(Errors(), 1) << "the fresh store is fine on the next start";
}

// Noise that is the same on every run, because the start value is fixed and unsigned overflow
// wraps in a defined way. Each step gives one byte, the top eight bits of the state.
std::string Garbage(size_t size) {
    std::string bytes(size, '\0');
    uint32_t x = 777;
    for (auto& b : bytes) {
        x = x * 1664525u + 1013904223u;
        b = static_cast<char>(x >> 24);
    }
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Analytics, UnusableStoreTest,
    ::testing::Values(
        UnusableStore{"garbage", [](const fs::path& f) { WriteBytes(f, Garbage(8192)); }},
        UnusableStore{"damaged page",
                      [](const fs::path& f) {
                          {
                              Log quiet;
                              Time quietClock;
                              SqliteAnalytics analytics(f.parent_path(), quiet, quietClock);
                              // 200 events with 90 characters of text each make 18000 characters,
                              // enough to push the file past the 16384 bytes required below.
                              for (int i = 0; i < 200; ++i) analytics.LogEvent("filler", {{"text", std::string(90, 'x')}});
                          }
                          std::string bytes = ReadBytes(f);
                          ASSERT_GE(bytes.size(), 16384u);
                          // Overwrites bytes 8192 to 12287 and leaves the start and the size of
                          // the file as they were, so the file still looks like a SQLite database
                          // and the damage shows only further in.
                          bytes.replace(8192, 4096, Garbage(4096));
                          WriteBytes(f, bytes);
                      }},
        UnusableStore{"tables of another program",
                      [](const fs::path& f) { ExecSql(f, "CREATE TABLE scores (name TEXT, points INTEGER);"); }},
        UnusableStore{"unknown schema version",
                      [](const fs::path& f) { ExecSql(f, "CREATE TABLE events (name TEXT); PRAGMA user_version = 9;"); }},
        UnusableStore{"other columns", [](const fs::path& f) {
                          // Both table names and a schema version are present here and only the
                          // columns are wrong, so looking at names and version alone would not be
                          // enough.
                          ExecSql(f, "CREATE TABLE runs (id INTEGER PRIMARY KEY, started TEXT);"
                                     "CREATE TABLE events (what TEXT); PRAGMA user_version = 1;");
                      }}),
    [](const auto& param) {
        // GoogleTest accepts only letters, digits and underscores in a test name, so "damaged
        // page" becomes "damaged_page".
        std::string name = param.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// A full disk (a file size limit too small for SQLite's shared-memory index) or a read-only data
// folder is not the store's fault: it stays exactly as it was, this run's events are dropped with
// one error, and the next start stores into it again. The dump still reads it.
TEST_F(AnalyticsStoreTest, AFullDiskOrAReadOnlyFolderLeavesTheStoreAsItIs) {
    // The temporary store dies at the end of the statement, so the event is written and the file
    // closed before its bytes are read.
    Open()->LogEvent("before");
    const std::string before = ReadBytes(File());
    // Each fault is applied inside a child process, because a lowered hard limit or a dropped user
    // id could not be taken back in the test process. It returns false if it could not be set up.
    const std::function<bool()> faults[] = {
        [] {
            // Going over the size limit raises this signal, which would end the process. Ignored,
            // it lets the write fail with an error code, as on a full disk.
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{4096, 4096};
            return setrlimit(RLIMIT_FSIZE, &limit) == 0;
        },
        [this] {
            fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                            fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
            // The group must change first, since the process may no longer do that once it has
            // given up root. Without root the folder's permissions are enough.
            return geteuid() != 0 || (setgid(65534) == 0 && setuid(65534) == 0);  // root writes anywhere
        },
    };
    for (const auto& fault : faults) {
        const int status = RunInChild([&] {
            if (!fault()) _exit(99);
            auto sink = std::make_shared<CaptureSink>();
            Log childLog;
            childLog.AddSink(sink);
            Time childClock;
            // Failures are counted and passed on as the exit code, because a failed expectation in
            // the child would not reach the parent's test result. The count stays far below 99,
            // which is kept for a fault that could not be set up.
            int failures = 0;
            {
                SqliteAnalytics analytics(dir.path(), childLog, childClock);
                // Checks for a single line of any level, so an extra warning would count as a
                // failure too.
                failures += sink->lines.size() != 1;
                failures += !sink->Contains("it is left as it is and tried again next start", LogLevel::Error);
                failures += analytics.runId() != 0;
                analytics.LogEvent("lost");
            }
            std::ostringstream dump;
            failures += !DumpAnalytics(dir.path(), dump) || dump.str().find("\"before\"") == std::string::npos;
            _exit(failures);
        });
        // Write access must come back before the next fault runs and before the temporary folder
        // is removed.
        fs::permissions(dir.path(), fs::perms::owner_all);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 99) continue;  // cannot drop root here
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "checks failed in the child: " << status;
        EXPECT_TRUE(ReadBytes(File()) == before) << "the store was changed";
    }
    for (auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().find(".corrupt-"), std::string::npos) << entry.path();
    Open()->LogEvent("after");
    EXPECT_EQ(DumpedNames(), (std::vector<std::string>{"before", "after"}));
    // Covers only the openings in this process; the children logged to sinks of their own.
    EXPECT_EQ(Errors(), 0);
}

// A write that fails mid-run (the file size limit, as a full disk would) keeps what was written,
// reports once and drops the rest of the run's events.
TEST_F(AnalyticsStoreTest, AFailedWriteKeepsEarlierBatchesAndDropsTheRest) {
    const int status = RunInChild([&] {
        auto sink = std::make_shared<CaptureSink>();
        Log childLog;
        childLog.AddSink(sink);
        Time childClock;
        SqliteAnalytics analytics(dir.path(), childLog, childClock);
        analytics.LogEvent("written");
        // Written as a batch of one before the limit is set, so the store is known to hold
        // something that the later failure could destroy.
        analytics.Flush();

        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64 * 1024, 64 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        // 2000 texts of 100 characters are 200000 bytes, about three times the limit of 65536, so
        // a write is sure to fail somewhere in this loop.
        for (int i = 0; i < 2000; ++i) analytics.LogEvent("too_much", {{"text", std::string(100, 'z')}});
        analytics.Flush();
        analytics.LogEvent("after_the_failure");
        analytics.Flush();

        int failures = 0;
        // Many batches and two explicit flushes follow the first failure, yet exactly one error
        // may appear in the log.
        failures += std::count_if(sink->lines.begin(), sink->lines.end(),
                                  [](const LogLine& l) { return l.level == LogLevel::Error; }) != 1;
        failures += !sink->Contains("not stored", LogLevel::Error);
        _exit(failures);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "checks failed in the child";

    const auto names = DumpedNames();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "written");
    // The first event was flushed alone and whole batches follow, so n stored batches give n *
    // kBatchSize + 1 names. Any other remainder would mean that the failing batch was kept in
    // part.
    EXPECT_EQ(names.size() % SqliteAnalytics::kBatchSize, 1u) << "only whole batches after the first";
    EXPECT_EQ(std::count(names.begin(), names.end(), "after_the_failure"), 0);
}

}  // namespace
}  // namespace ws
