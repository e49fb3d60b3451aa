/*
 * Opens font files through SDL_ttf as faces that measure glyphs and draw them one at a time into
 * RGBA pictures. The library is opened and started on a loader's first Open, and a failure then is
 * kept and reported by each later Open. The loader's destructor stops the library, which the faces
 * still need in order to close their fonts, so faces must be gone before their loader.
 */
#include "platform/sdl/sdl_fonts.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstring>

#include "platform/engine/shared_library.h"

namespace ws {

namespace {

// The font library's functions the faces call, each named once: TTF_Name is ttf().Name.
#define WS_TTF_FUNCTIONS(X, P)       \
    X(P, Init)                       \
    X(P, Quit)                       \
    X(P, OpenFont)                   \
    X(P, CloseFont)                  \
    X(P, SetFontHinting)             \
    X(P, FontAscent)                 \
    X(P, FontDescent)                \
    X(P, FontLineSkip)               \
    X(P, GlyphIsProvided32)          \
    X(P, GlyphMetrics32)             \
    X(P, RenderGlyph32_Blended)      \
    X(P, GetFontKerningSizeGlyphs32)

struct Ttf {
    WS_LIBRARY_FUNCTIONS(WS_TTF_FUNCTIONS, TTF_)
};

const Ttf* OpenTtf(std::string* error) {
    return OpenLibraryOnce<Ttf>(WS_SDL_TTF_SONAME, WS_BIND_LIBRARY(WS_TTF_FUNCTIONS, TTF_), error);
}

// Only asked for once a loader started, which opened the library.
const Ttf& ttf() { return *OpenTtf(nullptr); }

class TtfFace : public FontFace {
public:
    // Takes over the font, which is closed with the face.
    explicit TtfFace(TTF_Font* font) : font_(font) {}
    ~TtfFace() override { ttf().CloseFont(font_); }
    int ascent() const override { return ttf().FontAscent(font_); }
    int descent() const override { return ttf().FontDescent(font_); }
    int lineSkip() const override { return ttf().FontLineSkip(font_); }

    bool RenderGlyph(char32_t cp, GlyphBitmap& out) override {
        // Without this test SDL_ttf would draw the font's missing-glyph shape as if it were the
        // character.
        if (!ttf().GlyphIsProvided32(font_, cp)) return false;
        int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
        if (ttf().GlyphMetrics32(font_, cp, &minX, &maxX, &minY, &maxY, &advance) != 0) return false;
        // Set before the early return below: a space succeeds with an empty picture but still
        // moves the pen.
        out.advance = advance;
        out.image = Image();
        if (cp == U' ' || maxX <= minX) return true;  // no ink
        // Drawn in white, so the glyph's shape is in the alpha alone and a tint can give it its
        // colour.
        SDL_Surface* s = ttf().RenderGlyph32_Blended(font_, cp, SDL_Color{255, 255, 255, 255});
        if (!s) return false;
        // This format is the byte order R, G, B, A on any machine, which lets the rows be copied
        // as they are.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(s);
        if (!rgba) return false;
        // The rendered surface spans the font's full height from its ascent line, with the
        // glyph at x = its minX; keep the whole cell so placement is exact.
        out.image = Image(rgba->w, rgba->h);
        SDL_LockSurface(rgba);
        // Copied row by row, as a surface may pad its rows: a picture 10 pixels wide packs 40
        // bytes a row, while the pitch may be more.
        for (int y = 0; y < rgba->h; ++y)
            std::memcpy(&out.image.rgba[static_cast<size_t>(y) * rgba->w * 4],
                        static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                        static_cast<size_t>(rgba->w) * 4);
        SDL_UnlockSurface(rgba);
        SDL_FreeSurface(rgba);
        // A minX of -2 gives left = -2; a minX of 3 gives 0, since those 3 empty columns are
        // already in the picture.
        out.left = minX < 0 ? minX : 0;  // a one-glyph render shifts right by a negative minX
        out.top = ttf().FontAscent(font_);
        return true;
    }

    int Kerning(char32_t a, char32_t b) override { return ttf().GetFontKerningSizeGlyphs32(font_, a, b); }

private:
    TTF_Font* font_;
};

}  // namespace

SdlFontLoader::~SdlFontLoader() {
    // Besides matching Quit to a successful Init, the test keeps ttf() from following a null
    // pointer when the library never opened.
    if (started_) ttf().Quit();
}

std::unique_ptr<FontFace> SdlFontLoader::Open(const std::string& path, int pixelSize, std::string* error) {
    // Threads opening their first fonts together wait here for a single start. A failed start is
    // not tried again.
    std::call_once(start_, [this] {
        const Ttf* api = OpenTtf(&whyNot_);
        if (!api) return;
        started_ = api->Init() == 0;
        if (!started_) whyNot_ = SDL_GetError();
    });
    if (!started_) {
        if (error) *error = "the font library did not start: " + whyNot_;
        return nullptr;
    }
    TTF_Font* f = ttf().OpenFont(path.c_str(), pixelSize);
    if (!f) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    // Set before the face is handed out, so that its measurements and its pictures come from the
    // same hinting.
    ttf().SetFontHinting(f, TTF_HINTING_LIGHT);
    return std::make_unique<TtfFace>(f);
}

}  // namespace ws
