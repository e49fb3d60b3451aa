// The app's choice of backend: a window only where a display exists, headless otherwise, and
// headless at once when asked for; the headless backend comes back typed, not to be cast.

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/backend_choice.h"

namespace ws {
namespace {

// Takes the display away for the test's length.
class NoDisplay {
public:
    NoDisplay() {
        for (int i = 0; i < 3; ++i) {
            const char* v = std::getenv(kNames[i]);
            had_[i] = v != nullptr;
            if (v) saved_[i] = v;
            unsetenv(kNames[i]);
        }
    }
    ~NoDisplay() {
        for (int i = 0; i < 3; ++i)
            if (had_[i]) setenv(kNames[i], saved_[i].c_str(), 1);
    }

private:
    static constexpr const char* kNames[3] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    bool had_[3] = {};
    std::string saved_[3];
};

TEST(BackendChoice, FallsBackToHeadlessWithoutADisplay) {
    NoDisplay none;
    EXPECT_FALSE(DisplayAvailable());
    DisplayOptions options;
    options.windowSize = {64, 36};
    std::string error, notice;
    ChosenBackend chosen = ChooseBackend(options, &error, &notice);
    ASSERT_NE(chosen.headless, nullptr) << error;
    EXPECT_EQ(chosen.backend.get(), chosen.headless);
    EXPECT_FALSE(chosen.windowed());
    EXPECT_TRUE(chosen.headless->rendering()) << "SDL's software renderer draws offscreen";
    EXPECT_NE(notice.find("running headless"), std::string::npos);
}

TEST(BackendChoice, HeadlessWithoutRenderingIsChosenWithoutANotice) {
    DisplayOptions options;
    options.headless = true;
    options.noRender = true;
    std::string error, notice;
    ChosenBackend chosen = ChooseBackend(options, &error, &notice);
    ASSERT_NE(chosen.headless, nullptr) << error;
    EXPECT_FALSE(chosen.headless->rendering());
    EXPECT_TRUE(notice.empty()) << notice;
}

}  // namespace
}  // namespace ws
