/*
 * Lays out text and draws it as textured quads. Draw and Measure get a face for the font and pixel
 * size, decode the text into the shared buffer decoded_, then walk its code points with GlyphOf
 * supplying the glyphs. Measuring rasterises a glyph without packing it; drawing also packs it
 * into an atlas page. A face remembers the last scene that asked for it, and SceneStarted and
 * FrameDrawn drop those that fell out of use.
 */
#include "platform/render/fonts.h"

#include <algorithm>
#include <cmath>

namespace ws {

namespace {
constexpr int kPageSize = 256;  // a face's glyphs at text sizes fit in one or two
constexpr int kFirstPageSize = 128;  // most faces draw a word or two: their first page is small
constexpr int kPadding = 1;  // keeps linear filtering from bleeding between glyphs
}  // namespace

// Once the pixels are in an atlas page, pending is emptied, and page and rect say where they are.
// A glyph without pixels keeps page -1 and just advances the pen.
struct Fonts::Glyph {
    int page = -1;       // -1: not in an atlas yet (or empty)
    PixelRect rect;
    int left = 0, top = 0, advance = 0;
    Image pending;       // rendered but not yet packed (measured before any draw)
};

// face is null when the font could not be opened; the entry stays so that the failure is not
// repeated on the next call.
struct Fonts::Face {
    std::unique_ptr<FontFace> face;
    std::unordered_map<char32_t, Glyph> glyphs;
    struct Page {
        TexturePtr texture;
        int x = 0, y = 0, shelf = 0;  // the packing cursor and the current shelf's height
    };
    std::vector<Page> pages;
    const Renderer* renderer = nullptr;  // the pages live on it
    uint32_t epoch = 0;                  // the last scene that drew with it
};

std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    DecodeUtf8(s, out);
    return out;
}

// The lead byte gives the number of continuation bytes, and each of those adds six bits: E2 82 AC
// goes 0x2, 0x82, 0x20AC. A broken sequence costs one U+FFFD and one byte, so decoding resumes at
// the very next byte; E2 82 at the end of the text gives two.
void DecodeUtf8(std::string_view s, std::u32string& out) {
    out.clear();
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        int extra = 0;
        char32_t cp = 0;
        if (b < 0x80) { cp = b; }
        else if ((b & 0xE0) == 0xC0) { cp = b & 0x1F; extra = 1; }
        else if ((b & 0xF0) == 0xE0) { cp = b & 0x0F; extra = 2; }
        else if ((b & 0xF8) == 0xF0) { cp = b & 0x07; extra = 3; }
        else { out.push_back(0xFFFD); ++i; continue; }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) { ok = false; break; }
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        if (!ok) { out.push_back(0xFFFD); ++i; continue; }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
}

Fonts::Fonts(std::filesystem::path fontsDir, std::shared_ptr<FontLoader> loader, Log* log)
    : dir_(std::move(fontsDir)), loader_(std::move(loader)), log_(log) {}

// Defined here because destroying the faces needs Face complete, and the header only declares it.
Fonts::~Fonts() = default;

// Sizes up to 32 are exact, up to 64 they round to multiples of 4, above that to multiples of 8:
// 33 gives 32, 45 gives 44, 100 gives 104.
int Fonts::PixelSizeFor(float onScreen) {
    int pixelSize = std::clamp(static_cast<int>(std::lround(onScreen)), 1, 512);
    if (pixelSize > 64) pixelSize = (pixelSize + 4) / 8 * 8;
    else if (pixelSize > 32) pixelSize = (pixelSize + 2) / 4 * 4;
    return pixelSize;
}

int GlyphSize::For(float onScreen, uint64_t frame, float growthAhead) {
    constexpr int kSteadyFrames = 3;
    const int exact = std::clamp(static_cast<int>(std::lround(onScreen)), 1, 512);
    // A new size restarts the count at 0, so the exact size comes into use on the fourth frame
    // running at one size. A second call in the same frame with the same size leaves the count
    // alone.
    if (frame != frame_ || exact != exact_) steady_ = exact == exact_ ? steady_ + 1 : 0;
    exact_ = exact;
    frame_ = frame;
    // A pulse rests at its turns for a few frames: holding still only counts with nothing ahead
    // that grows it, or each turn would make a face of its own.
    const bool still = steady_ >= kSteadyFrames && growthAhead <= 1;
    return still ? exact : Fonts::PixelSizeFor(onScreen * std::max(1.0f, growthAhead));
}

Fonts::Face* Fonts::FaceOf(std::string_view font, int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, 512);
    auto it = faces_.find(std::pair<std::string_view, int>(font, pixelSize));
    if (it == faces_.end()) {
        const auto key = std::make_pair(std::string(font), pixelSize);
        auto f = std::make_unique<Face>();
        std::string error;
        if (loader_) f->face = loader_->Open((dir_ / font).string(), pixelSize, &error);
        if (!f->face && log_) log_->Error("cannot open font " + (dir_ / font).string() + ": " + error);
        it = faces_.emplace(key, std::move(f)).first;
    }
    // Being asked for counts as use, even by Measure, and keeps the face through the next drop.
    it->second->epoch = epoch_;
    return it->second->face ? it->second.get() : nullptr;
}

void Fonts::SceneStarted() {
    // Faces the scene before did not draw with (a size a pulse passed through, a scene's title)
    // go with their atlas pages; they are made again if wanted.
    DropFacesNotDrawnThisScene();
    // Counted up after the drop: before it, no face would carry the new epoch and all of them
    // would go.
    ++epoch_;
    sceneFrames_ = 0;
    settled_ = false;
}

void Fonts::FrameDrawn() {
    constexpr int kFirstFrames = 90;  // a second and a half, as for pictures
    // The 90th frame after SceneStarted does the drop, once. Until a first scene starts, settled_
    // is true and nothing is counted.
    if (settled_ || ++sceneFrames_ < kFirstFrames) return;
    settled_ = true;
    DropFacesNotDrawnThisScene();
}

// A draw list keeps a plain pointer to its texture until it flushes, so pending text must be
// flushed before its face goes.
void Fonts::DropFacesNotDrawnThisScene() {
    std::erase_if(faces_, [&](const auto& f) { return f.second->epoch != epoch_; });
}

// A null renderer means measuring: the glyph is rasterised and kept for a later draw. The map
// leaves its elements in place as it grows, so the returned pointer lasts as long as the face.
const Fonts::Glyph* Fonts::GlyphOf(Renderer* renderer, Face& face, char32_t cp) {
    auto it = face.glyphs.find(cp);
    if (it == face.glyphs.end()) {
        Glyph g;
        GlyphBitmap bitmap;
        // A code point the font lacks shows as '?'.
        if (face.face->RenderGlyph(cp, bitmap) || face.face->RenderGlyph(U'?', bitmap)) {
            g.left = bitmap.left;
            g.top = bitmap.top;
            g.advance = bitmap.advance;
            g.pending = std::move(bitmap.image);
        }
        // Stored even when nothing could be rendered, so the attempt is not repeated; the advance
        // is then 0.
        it = face.glyphs.emplace(cp, std::move(g)).first;
    }
    Glyph& g = it->second;
    if (!renderer || g.pending.empty()) return &g;

    if (face.renderer != &renderer->textureOwner()) {  // a new renderer: start the atlas over
        face.pages.clear();
        face.renderer = &renderer->textureOwner();
    }
    const int w = g.pending.width + kPadding, h = g.pending.height + kPadding;
    Face::Page* page = face.pages.empty() ? nullptr : &face.pages.back();
    // Glyphs fill a page left to right in shelves as tall as their tallest glyph, and the last
    // page is the one tried. On a 128 page, glyphs of 20 by 30 take 21 by 31: six fit a shelf, the
    // seventh starts at x 0, y 31, and after four shelves a new page is made.
    if (page && page->x + w > page->texture->width()) {  // next shelf
        page->x = 0;
        page->y += page->shelf;
        page->shelf = 0;
    }
    if (!page || page->y + h > page->texture->height()) {
        const int side = std::max({face.pages.empty() ? kFirstPageSize : kPageSize, w, h});
        TexturePtr t = renderer->CreateTexture({side, side}, nullptr);
        // The glyph keeps its pixels, so the next draw tries again.
        if (!t) return &g;
        face.pages.push_back({std::move(t), 0, 0, 0});
        page = &face.pages.back();
    }
    g.rect = {page->x, page->y, g.pending.width, g.pending.height};
    renderer->UpdateTexture(*page->texture, &g.rect, g.pending.rgba.data(), g.pending.width * 4);
    g.page = static_cast<int>(face.pages.size()) - 1;
    page->x += w;
    page->shelf = std::max(page->shelf, h);
    g.pending = Image();
    return &g;
}

Vec2 Fonts::Measure(std::string_view utf8, const TextStyle& style) {
    Face* face = FaceOf(style.font, style.pixelSize);
    if (!face) return {0, 0};
    DecodeUtf8(utf8, decoded_);
    return MeasureDecoded(*face, decoded_);
}

Vec2 Fonts::MeasureDecoded(Face& f, const std::u32string& text) {
    Face* face = &f;
    float widest = 0, line = 0;
    int lines = 1;
    char32_t prev = 0;
    for (char32_t cp : text) {
        if (cp == U'\n') {
            widest = std::max(widest, line);
            line = 0;
            prev = 0;
            ++lines;
            continue;
        }
        if (prev) line += static_cast<float>(face->face->Kerning(prev, cp));
        if (const Glyph* g = GlyphOf(nullptr, *face, cp)) line += static_cast<float>(g->advance);
        prev = cp;
    }
    widest = std::max(widest, line);
    const int height = face->face->lineSkip() * (lines - 1) + face->face->ascent() - face->face->descent();
    return {widest, static_cast<float>(height)};
}

void Fonts::Draw(Renderer& renderer, DrawList& list, std::string_view utf8, const TextStyle& style,
                 const TextPlacement& place) {
    Face* face = FaceOf(style.font, style.pixelSize);
    if (!face) return;
    DecodeUtf8(utf8, decoded_);
    const std::u32string& text = decoded_;
    const Vec2 box = MeasureDecoded(*face, text);
    const Rgba8 tint = ToRgba8(style.color);
    auto map = [&](float x, float y) { return place.origin + place.u * x + place.v * y; };

    size_t lineStart = 0;
    int lineIndex = 0;
    // Equality is let through so that text ending in a newline gets its empty last line, as
    // MeasureDecoded counts it.
    while (lineStart <= text.size()) {
        size_t lineEnd = text.find(U'\n', lineStart);
        if (lineEnd == std::u32string::npos) lineEnd = text.size();
        // Width of this line, for its alignment.
        float width = 0;
        char32_t prev = 0;
        for (size_t i = lineStart; i < lineEnd; ++i) {
            if (prev) width += static_cast<float>(face->face->Kerning(prev, text[i]));
            if (const Glyph* g = GlyphOf(nullptr, *face, text[i])) width += static_cast<float>(g->advance);
            prev = text[i];
        }
        float pen = style.align == TextAlign::Left ? 0 : style.align == TextAlign::Center ? (box.x - width) / 2 : box.x - width;
        const float baseline = static_cast<float>(face->face->ascent() + lineIndex * face->face->lineSkip());
        prev = 0;
        for (size_t i = lineStart; i < lineEnd; ++i) {
            if (prev) pen += static_cast<float>(face->face->Kerning(prev, text[i]));
            prev = text[i];
            const Glyph* g = GlyphOf(&renderer, *face, text[i]);
            if (!g) continue;
            if (g->page >= 0 && static_cast<size_t>(g->page) < face->pages.size()) {
                const Texture& t = *face->pages[static_cast<size_t>(g->page)].texture;
                const float x0 = pen + static_cast<float>(g->left), y0 = baseline - static_cast<float>(g->top);
                const float x1 = x0 + static_cast<float>(g->rect.width), y1 = y0 + static_cast<float>(g->rect.height);
                const float tw = static_cast<float>(t.width()), th = static_cast<float>(t.height());
                const float u0 = g->rect.x / tw, v0 = g->rect.y / th;
                const float u1 = (g->rect.x + g->rect.width) / tw, v1 = (g->rect.y + g->rect.height) / th;
                const Vertex q[4] = {{map(x0, y0), tint, {u0, v0}},
                                     {map(x1, y0), tint, {u1, v0}},
                                     {map(x1, y1), tint, {u1, v1}},
                                     {map(x0, y1), tint, {u0, v1}}};
                list.AddQuad(&t, q);
            }
            pen += static_cast<float>(g->advance);
        }
        lineStart = lineEnd + 1;
        ++lineIndex;
    }
}

int Fonts::atlasPages() const {
    int n = 0;
    for (const auto& [key, face] : faces_) n += static_cast<int>(face->pages.size());
    return n;
}

}  // namespace ws
