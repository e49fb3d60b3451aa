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
    std::string_view font = kDefaultFont;  // file under assets/fonts; outlives the call it is given to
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

// The glyph size one piece of text is drawn at from frame to frame: exactly its size on screen
// while that holds still (its glyphs then land pixel for pixel); while it changes, the largest
// size its running animations will draw it at (`growthAhead` times now), snapped to Fonts' steps,
// so that a pop-in or a pulse draws with one face scaled rather than a font face per size.
class GlyphSize {
public:
    // `frame` is the world's: text drawn twice in a frame (a capture) counts it once.
    int For(float onScreen, uint64_t frame, float growthAhead = 1);

private:
    int exact_ = 0;
    int steady_ = 0;
    uint64_t frame_ = ~uint64_t{0};
};

class Fonts {
public:
    Fonts(std::filesystem::path fontsDir, std::shared_ptr<FontLoader> loader, Log* log);
    ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    // The glyph size to rasterise text drawn `onScreen` pixels tall at: above 32 px it snaps to
    // steps, so text that zooms or pulses does not make a font face per pixel.
    static int PixelSizeFor(float onScreen);
    // The box the text takes, in pixels; lines split at '\n'.
    Vec2 Measure(std::string_view utf8, const TextStyle& style);
    // Draws the text into `list`; lines are aligned within the box by style.align.
    void Draw(Renderer& renderer, DrawList& list, std::string_view utf8, const TextStyle& style,
              const TextPlacement& placement);

    int atlasPages() const;  // for tests: how many atlas textures exist
    // A new scene is drawn: the faces the scene before did not use go.
    void SceneStarted();
    // A frame was drawn. Once the scene's first moments are over, the faces it has not used go
    // too: those only the scene before drew with (a loading screen's).
    void FrameDrawn();

private:
    struct Face;
    struct Glyph;
    // Faces by font and pixel size, found without making a key.
    struct FaceOrder {
        using is_transparent = void;
        static std::pair<std::string_view, int> View(const std::pair<std::string, int>& k) { return {k.first, k.second}; }
        static std::pair<std::string_view, int> View(const std::pair<std::string_view, int>& k) { return k; }
        template <class A, class B>
        bool operator()(const A& a, const B& b) const { return View(a) < View(b); }
    };
    Face* FaceOf(std::string_view font, int pixelSize);
    void DropFacesNotDrawnThisScene();  // with their atlas pages
    const Glyph* GlyphOf(Renderer* renderer, Face& face, char32_t codepoint);
    Vec2 MeasureDecoded(Face& face, const std::u32string& text);

    std::filesystem::path dir_;
    std::shared_ptr<FontLoader> loader_;
    Log* log_;
    std::map<std::pair<std::string, int>, std::unique_ptr<Face>, FaceOrder> faces_;
    std::u32string decoded_;  // the text being measured or drawn, kept for its capacity
    uint32_t epoch_ = 0;      // counts scene starts
    int sceneFrames_ = 0;     // frames drawn since the scene started, until it settles
    bool settled_ = true;
};

// Splits UTF-8 into code points; bad bytes become U+FFFD.
void DecodeUtf8(std::string_view utf8, std::u32string& out);
std::u32string DecodeUtf8(std::string_view utf8);

}  // namespace ws
