// Launching the game: each launch without --seed is a new game, and its recording keeps the seed
// it ran with so that a replay plays the same game again.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "app/options.h"
#include "tests/support/test_world.h"

namespace ws {
namespace {

// Parses only the first line of the recording, so that line has to be a complete JSON object with
// a numeric seed. A missing or empty file gives an empty header, and the parse then throws and
// fails the test.
uint64_t RecordedSeed(const std::filesystem::path& recording) {
    std::ifstream in(recording);
    std::string header;
    std::getline(in, header);
    return nlohmann::json::parse(header).at("seed").get<uint64_t>();
}

// The extra arguments follow the fixed short headless run. A parse error is recorded as a failure
// but does not stop the launch.
int Launch(const test::TempDir& data, const std::vector<std::string>& extra) {
    std::vector<std::string> args = {"--headless", "--no-render", "--fast", "--scene", "2_ShopScene",
                                     "--seconds", "0.2", "--data-dir", data.path().string()};
    args.insert(args.end(), extra.begin(), extra.end());
    const ParseResult parsed = ParseOptions(args);
    EXPECT_EQ(parsed.error, "");
    return RunApp(parsed.options);
}

TEST(Launch, TwoLaunchesWithoutASeedDrawIndependentlyAndTheirRecordingsReplay) {
    test::TempDir data;
    const auto first = data.path() / "first.jsonl", second = data.path() / "second.jsonl";
    ASSERT_EQ(Launch(data, {"--record", first.string()}), 0);
    ASSERT_EQ(Launch(data, {"--record", second.string()}), 0);
    EXPECT_NE(RecordedSeed(first), RecordedSeed(second)) << "each launch seeds from the system";
    // Reuses first.jsonl, so the header read next has to come from this launch and not the earlier
    // one. second.jsonl is left alone for the replay below.
    ASSERT_EQ(Launch(data, {"--seed", "42", "--record", first.string()}), 0);
    EXPECT_EQ(RecordedSeed(first), 42u) << "a given seed is the one recorded";
    ASSERT_EQ(RunApp(ParseOptions({"--replay", second.string(), "--data-dir", data.path().string()}).options), 0);
}

TEST(Launch, TheSeedComesFromTheCommandLineOrElseFromTheSystem) {
    EXPECT_FALSE(ParseOptions({}).options.seed.has_value());
    EXPECT_EQ(RunSeed(ParseOptions({"--seed", "7"}).options), 7u);
    // Both calls get the same Options, so the seed is drawn inside RunSeed and not fixed at parse
    // time.
    const Options none = ParseOptions({}).options;
    EXPECT_NE(RunSeed(none), RunSeed(none));
}

}  // namespace
}  // namespace ws
