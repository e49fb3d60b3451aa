#include "platform/sdl/sdl_fonts.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstring>

namespace ws {

namespace {

class TtfFace : public FontFace {
public:
    explicit TtfFace(TTF_Font* font) : font_(font) {}
    ~TtfFace() override { TTF_CloseFont(font_); }
    int ascent() const override { return TTF_FontAscent(font_); }
    int descent() const override { return TTF_FontDescent(font_); }
    int lineSkip() const override { return TTF_FontLineSkip(font_); }

    bool RenderGlyph(char32_t cp, GlyphBitmap& out) override {
        if (!TTF_GlyphIsProvided32(font_, cp)) return false;
        int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
        if (TTF_GlyphMetrics32(font_, cp, &minX, &maxX, &minY, &maxY, &advance) != 0) return false;
        out.advance = advance;
        out.image = Image();
        if (cp == U' ' || maxX <= minX) return true;  // no ink
        SDL_Surface* s = TTF_RenderGlyph32_Blended(font_, cp, SDL_Color{255, 255, 255, 255});
        if (!s) return false;
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(s);
        if (!rgba) return false;
        // The rendered surface spans the font's full height from its ascent line, with the
        // glyph at x = its minX; keep the whole cell so placement is exact.
        out.image = Image(rgba->w, rgba->h);
        SDL_LockSurface(rgba);
        for (int y = 0; y < rgba->h; ++y)
            std::memcpy(&out.image.rgba[static_cast<size_t>(y) * rgba->w * 4],
                        static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                        static_cast<size_t>(rgba->w) * 4);
        SDL_UnlockSurface(rgba);
        SDL_FreeSurface(rgba);
        out.left = minX < 0 ? minX : 0;  // a one-glyph render shifts right by a negative minX
        out.top = TTF_FontAscent(font_);
        return true;
    }

    int Kerning(char32_t a, char32_t b) override { return TTF_GetFontKerningSizeGlyphs32(font_, a, b); }

private:
    TTF_Font* font_;
};

}  // namespace

SdlFontLoader::SdlFontLoader() : ok_(TTF_Init() == 0) {}
SdlFontLoader::~SdlFontLoader() {
    if (ok_) TTF_Quit();
}

std::unique_ptr<FontFace> SdlFontLoader::Open(const std::string& path, int pixelSize, std::string* error) {
    if (!ok_) {
        if (error) *error = std::string("the font library did not start: ") + TTF_GetError();
        return nullptr;
    }
    TTF_Font* f = TTF_OpenFont(path.c_str(), pixelSize);
    if (!f) {
        if (error) *error = TTF_GetError();
        return nullptr;
    }
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    return std::make_unique<TtfFace>(f);
}

}  // namespace ws
