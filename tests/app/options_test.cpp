/*
 * Checks command-line parsing from both sides: one long valid line whose values must land in the
 * right fields, and a table of bad lines that must each give a non-empty error. Nothing is
 * launched; the tests look only at the returned error and options.
 */
#include "app/options.h"

#include <gtest/gtest.h>

namespace ws {
namespace {

TEST(Options, ReadsTheFullCommandLine) {
    auto r = ParseOptions({"--headless", "--no-render", "--fast", "--scene", "3_ChowMein", "--seconds", "60",
                           "--seed", "42", "--data-dir", "/tmp/d", "--screenshot-at", "1.5", "a.png",
                           "--screenshot-at", "3", "b.png", "--autoplay", "--autoplay-dishes", "2",
                           "--window", "720x1280"});
    ASSERT_EQ(r.error, "");
    const Options& o = r.options;
    EXPECT_TRUE(o.headless && o.noRender && o.fast && o.autoplay);
    EXPECT_EQ(o.scene, "3_ChowMein");
    EXPECT_EQ(o.seconds, 60.0);
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.dataDir, "/tmp/d");
    ASSERT_EQ(o.screenshotsAt.size(), 2u);
    // The option takes a time and a file name and may be repeated. Entries keep command-line
    // order, so index 1 is the second pair.
    EXPECT_EQ(o.screenshotsAt[1], (std::pair<double, std::string>{3.0, "b.png"}));
    EXPECT_EQ(o.autoplayDishes, 2);
    EXPECT_EQ(o.windowSize, (std::pair<int, int>{720, 1280}));
}

TEST(Options, RejectsBadInput) {
    // Some rows lack a value, such as the screenshot time without its file name; others have one
    // that reads as a number or size but is refused, such as -1, nan or 10x10.
    const std::vector<std::vector<std::string>> bad = {
        {"--bogus"},
        {"--seconds"},
        {"--seconds", "soon"},
        {"--seconds", "-1"},
        {"--seconds", "nan"},
        {"--seed", "1.5"},
        {"--autoplay-dishes", "0"},
        {"--screenshot-at", "2"},
        {"--screenshot-at", "x", "a.png"},
        {"--scene", ""},
        {"--window", "big"},
        {"--window", "10x10"},
        {"--window", "1280x"},
    };
    for (const auto& args : bad) EXPECT_NE(ParseOptions(args).error, "") << args[0];
}

}  // namespace
}  // namespace ws
