// SDL events into one clean pointer path, the back key and pause/resume.

#include <gtest/gtest.h>

#include <SDL.h>

#include <optional>

#include "platform/engine/input/input_state.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_events.h"
#include "tests/support/test_world.h"

namespace ws {
namespace {

FrameEvents Translate(std::initializer_list<SDL_Event> events) {
    FrameEvents out;
    for (const SDL_Event& e : events) TranslateEvent(e, {640, 360}, {1280, 720}, out);
    return out;
}

SDL_Event MouseButton(Uint32 type, Uint32 which, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event Finger(Uint32 type, SDL_TouchID touch, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = 0;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event Key(SDL_Keycode key, Uint32 type = SDL_KEYDOWN) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    return e;
}

SDL_Event Window(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

TEST(SdlEvents, ATapIsOnePressWhicheverDeviceMadeIt) {
    // A touch, with the mouse events SDL makes from it: only the touch counts.
    FrameEvents touch = Translate({Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f),
                                   MouseButton(SDL_MOUSEBUTTONDOWN, SDL_TOUCH_MOUSEID, 320, 90),
                                   Finger(SDL_FINGERUP, 7, 0.5f, 0.25f),
                                   MouseButton(SDL_MOUSEBUTTONUP, SDL_TOUCH_MOUSEID, 320, 90)});
    ASSERT_EQ(touch.input.size(), 2u);
    EXPECT_EQ(touch.input[0].kind, RawInput::Kind::Down);
    EXPECT_EQ(touch.input[0].source, PointerSource::Touch);
    EXPECT_EQ(touch.input[0].position, (Vec2{640, 540}));  // y up from the bottom

    // A click, with the touch events SDL makes from it: only the mouse counts, in pixels.
    FrameEvents click = Translate({MouseButton(SDL_MOUSEBUTTONDOWN, 0, 320, 90),
                                   Finger(SDL_FINGERDOWN, SDL_MOUSE_TOUCHID, 0.5f, 0.25f),
                                   MouseButton(SDL_MOUSEBUTTONUP, 0, 320, 90)});
    ASSERT_EQ(click.input.size(), 2u);
    EXPECT_EQ(click.input[0].source, PointerSource::Mouse);
    EXPECT_EQ(click.input[0].position, (Vec2{640, 540}));  // points scaled to the high-DPI output
    EXPECT_EQ(click.input[1].kind, RawInput::Kind::Up);
}

bool HasBack(const FrameEvents& f) {
    bool down = false, up = false;
    for (const RawInput& r : f.input) {
        down |= r.kind == RawInput::Kind::BackDown;
        up |= r.kind == RawInput::Kind::BackUp;
    }
    return down && up;
}

TEST(SdlEvents, BackKeysFullScreenAndPause) {
    EXPECT_TRUE(HasBack(Translate({Key(SDLK_ESCAPE), Key(SDLK_ESCAPE, SDL_KEYUP)})));
    EXPECT_TRUE(HasBack(Translate({Key(SDLK_AC_BACK), Key(SDLK_AC_BACK, SDL_KEYUP)})));
    EXPECT_TRUE(Translate({Key(SDLK_a), Key(SDLK_a, SDL_KEYUP)}).input.empty());
    EXPECT_TRUE(Translate({Key(SDLK_F11)}).toggleFullscreen);

    // Another window taking the keyboard is no pause; it only lets go of what was held.
    const FrameEvents lost = Translate({Window(SDL_WINDOWEVENT_FOCUS_LOST)});
    EXPECT_FALSE(lost.paused.has_value());
    ASSERT_EQ(lost.input.size(), 1u);
    EXPECT_EQ(lost.input[0].kind, RawInput::Kind::CancelAll);
    EXPECT_FALSE(Translate({Window(SDL_WINDOWEVENT_FOCUS_GAINED)}).paused.has_value());
    // Minimised or hidden is the background; restored or shown is the foreground again.
    const struct {
        std::initializer_list<SDL_Event> events;
        std::optional<bool> paused;
    } cases[] = {
        {{Window(SDL_WINDOWEVENT_MINIMIZED)}, true},
        {{Window(SDL_WINDOWEVENT_HIDDEN)}, true},
        {{Window(SDL_WINDOWEVENT_MINIMIZED), Window(SDL_WINDOWEVENT_RESTORED)}, false},
        {{Window(SDL_WINDOWEVENT_HIDDEN), Window(SDL_WINDOWEVENT_SHOWN)}, false},
        {{Window(SDL_WINDOWEVENT_MOVED)}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(Translate(c.events).paused, c.paused);
    SDL_Event background{};
    background.type = SDL_APP_DIDENTERBACKGROUND;
    SDL_Event foreground{};
    foreground.type = SDL_APP_DIDENTERFOREGROUND;
    EXPECT_EQ(Translate({background}).paused, std::optional<bool>(true));
    EXPECT_EQ(Translate({background, foreground}).paused, std::optional<bool>(false));
}

// The windowed backend end to end, on SDL's offscreen video driver: events pushed into SDL's
// queue reach the input source; minimising pauses the app and game time stands still until the
// window is restored, while focus going elsewhere changes nothing.
TEST(SdlBackend, FeedsInputAndStandsStillWhileMinimised) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");  // no GL driver: its own leaks would cloud ASan
    DisplayOptions options;
    options.windowSize = {320, 180};
    options.vsync = false;
    std::string error;
    auto backend = SdlBackend::Create(options, &error);
    unsetenv("SDL_VIDEODRIVER");
    SDL_ResetHints();
    if (!backend) GTEST_SKIP() << "no offscreen video driver: " << error;
    test::TestWorld tw;
    ASSERT_TRUE(backend->Attach(tw.world(), &error)) << error;
    auto frame = [&](std::initializer_list<SDL_Event> events) {
        for (SDL_Event e : events) SDL_PushEvent(&e);
        backend->BeginFrame(tw.world());
        tw->Frame(1.0 / 60);
        backend->EndFrame(tw.world());
    };

    frame({MouseButton(SDL_MOUSEBUTTONDOWN, 0, 80, 45), MouseButton(SDL_MOUSEBUTTONUP, SDL_TOUCH_MOUSEID, 80, 45)});
    const InputState& in = InputState::Of(tw.world());
    EXPECT_TRUE(in.primaryWentDown());
    EXPECT_EQ(in.primaryPosition(), (Vec2{80, 135}));  // 1:1 points, y up
    frame({});
    EXPECT_TRUE(in.primaryHeld());  // the touch-made release was dropped

    frame({Window(SDL_WINDOWEVENT_FOCUS_LOST)});
    EXPECT_FALSE(tw->appPaused()) << "another window has the keyboard: the game plays on";
    EXPECT_FALSE(in.primaryHeld()) << "but what was held is let go";
    const double before = tw->time().time;
    frame({});
    EXPECT_GT(tw->time().time, before);

    frame({Window(SDL_WINDOWEVENT_MINIMIZED)});
    EXPECT_TRUE(tw->appPaused());
    const double minimisedAt = tw->time().time;
    for (int i = 0; i < 30; ++i) frame({});
    EXPECT_EQ(tw->time().time, minimisedAt) << "game time stands still while minimised";
    frame({Window(SDL_WINDOWEVENT_RESTORED)});
    EXPECT_FALSE(tw->appPaused());
    frame({});
    EXPECT_GT(tw->time().time, minimisedAt);
    EXPECT_TRUE(backend->software());
    EXPECT_TRUE(backend->Running());
}

}  // namespace
}  // namespace ws
