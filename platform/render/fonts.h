#pragma once
// Text: fonts under assets/fonts, glyphs rasterised by the backend (SDL2_ttf) into atlas
// textures per font and pixel size, laid out with kerning, drawn as one batch of quads. Glyphs
// are white in the atlas and take their colour from the vertices, so colour changes cost nothing.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/log.h"
#include "platform/render/draw_list.h"
#include "platform/render/renderer.h"

namespace ws {

// One glyph as the backend renders it: white with alpha coverage, placed relative to the pen on
// the baseline (image top-left at pen + (left, -top)).
struct GlyphBitmap {
    Image image;
    int left = 0;
    int top = 0;
    int advance = 0;
};

class FontFace {
public:
    virtual ~FontFace() = default;
    virtual int ascent() const = 0;     // pixels above the baseline
    virtual int descent() const = 0;    // pixels below it, negative
    virtual int lineSkip() const = 0;   // baseline to baseline
    virtual bool RenderGlyph(char32_t codepoint, GlyphBitmap& out) = 0;
    virtual int Kerning(char32_t left, char32_t right) = 0;
};

class FontLoader {
public:
    virtual ~FontLoader() = default;
    virtual std::unique_ptr<FontFace> Open(const std::string& path, int pixelSize, std::string* error) = 0;
};

enum class TextAlign : uint8_t { Left, Center, Right };

struct TextStyle {
    std::string font = kDefaultFont;  // file under assets/fonts
    int pixelSize = 32;
    Color color;
    TextAlign align = TextAlign::Center;
    static constexpr const char* kDefaultFont = "Quicksand-Bold.ttf";
};

// Maps the text's own pixel space (x right, y down, origin at the box's top-left) onto the
// output: p = origin + x * u + y * v. Identity places the box at `origin` unscaled.
struct TextPlacement {
    Vec2 origin;
    Vec2 u{1, 0};
    Vec2 v{0, 1};
};

class Fonts {
public:
    Fonts(std::filesystem::path fontsDir, std::shared_ptr<FontLoader> loader, Log* log);
    ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    // The box the text takes, in pixels; lines split at '\n'.
    Vec2 Measure(std::string_view utf8, const TextStyle& style);
    // Draws the text into `list`; lines are aligned within the box by style.align.
    void Draw(Renderer& renderer, DrawList& list, std::string_view utf8, const TextStyle& style,
              const TextPlacement& placement);

    int atlasPages() const;  // for tests: how many atlas textures exist

private:
    struct Face;
    struct Glyph;
    Face* FaceOf(const std::string& font, int pixelSize);
    const Glyph* GlyphOf(Renderer* renderer, Face& face, char32_t codepoint);

    std::filesystem::path dir_;
    std::shared_ptr<FontLoader> loader_;
    Log* log_;
    std::map<std::pair<std::string, int>, std::unique_ptr<Face>> faces_;
};

// Splits UTF-8 into code points; bad bytes become U+FFFD.
std::u32string DecodeUtf8(std::string_view utf8);

}  // namespace ws
