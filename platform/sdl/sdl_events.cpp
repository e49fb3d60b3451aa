/*
 * Turns SDL events, one a call, into additions to a FrameEvents: pointer, back-key and cancel
 * inputs are appended in the order they arrive, and the rest set flags. Nothing is cleared here,
 * so the flags gather over as many events as the caller feeds in, and the caller must clear them
 * between frames. A later pause or resume replaces an earlier one, so a window minimised and
 * restored within one frame ends as not paused.
 */
#include "platform/sdl/sdl_events.h"

#include <SDL.h>

namespace ws {

namespace {

// Window points (origin top-left) to screen pixels (origin bottom-left).
Vec2 FromPoints(int x, int y, PixelSize points, PixelSize output) {
    // In a window of 1280x720 points with 2560x1440 pixels both scales are 2, and the point (100,
    // 50) becomes (200, 1440 - 100 = 1340). A window size of zero gives a scale of 1 instead of a
    // division by zero.
    const float sx = points.width > 0 ? static_cast<float>(output.width) / points.width : 1;
    const float sy = points.height > 0 ? static_cast<float>(output.height) / points.height : 1;
    return {x * sx, output.height - y * sy};
}

// Escape does the work of a phone's back key. The scancode is tested as well because the keycode
// depends on the keyboard layout.
bool IsBack(const SDL_Keysym& k) {
    return k.sym == SDLK_ESCAPE || k.sym == SDLK_AC_BACK || k.scancode == SDL_SCANCODE_AC_BACK;
}

}  // namespace

void TranslateEvent(const SDL_Event& e, PixelSize points, PixelSize output, FrameEvents& out) {
    using Kind = RawInput::Kind;
    switch (e.type) {
        case SDL_QUIT:
            out.quit = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // The same test covers press and release, so a press dropped here does not leave its
            // release behind.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            out.input.push_back(RawInput::Mouse(e.type == SDL_MOUSEBUTTONDOWN ? Kind::Down : Kind::Up,
                                                FromPoints(e.button.x, e.button.y, points, output)));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            out.input.push_back(RawInput::Mouse(Kind::Move, FromPoints(e.motion.x, e.motion.y, points, output)));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            // The y is flipped before scaling: a finger at (0.25, 0.25) on 2560x1440 pixels lands
            // at (640, 1080).
            const Kind kind = e.type == SDL_FINGERDOWN ? Kind::Down : e.type == SDL_FINGERUP ? Kind::Up : Kind::Move;
            // Finger coordinates are 0..1 of the window, y down.
            out.input.push_back(RawInput::Touch(kind, static_cast<int>(e.tfinger.fingerId),
                                                {e.tfinger.x * output.width, (1 - e.tfinger.y) * output.height}));
            break;
        }
        case SDL_KEYDOWN:
            // A held key repeats its down event, which would send back again and again and keep
            // flipping full screen.
            if (e.key.repeat) break;
            if (IsBack(e.key.keysym)) out.input.push_back(RawInput::Of(Kind::BackDown));
            if (e.key.keysym.sym == SDLK_F11) out.toggleFullscreen = true;
            break;
        case SDL_KEYUP:
            if (IsBack(e.key.keysym)) out.input.push_back(RawInput::Of(Kind::BackUp));
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // Another window took the keyboard: the game plays on (a phone has no such
                    // thing), but a button held as focus goes may never be released here.
                    out.input.push_back(RawInput::Of(Kind::CancelAll));
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    out.input.push_back(RawInput::Of(Kind::CancelAll));
                    out.paused = true;
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                    // SDL also reports a window as shown when it first opens, so a resume can
                    // arrive with no pause before it.
                    out.paused = false;
                    out.exposed = true;
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    out.exposed = true;
                    break;
                default:
                    break;
            }
            break;
        // A phone sends these two one after the other; the second changes nothing but adds another
        // cancel.
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            out.input.push_back(RawInput::Of(Kind::CancelAll));
            out.paused = true;
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            out.paused = false;
            break;
        default:
            break;
    }
}

}  // namespace ws
