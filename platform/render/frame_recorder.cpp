/*
 * Stands in for a renderer during a frame: draw calls are stored as commands instead of drawn, and
 * their shapes are also reduced to a hash and bounds. Compare walks the shape lists of two
 * recorders in draw order and turns the differences into damaged rectangles; Replay then sends the
 * target the whole frame or just those rectangles. Begin comes first, then the drawing, Compare
 * and Replay. Commands hold plain texture pointers, so the textures must outlive the Replay.
 */
#include "platform/render/frame_recorder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ws {

namespace {

constexpr uint64_t kMul = 0x9e3779b97f4a7c15ull;

// The multiply carries changes towards the high bits and the shift brings them back down. The
// result depends on the order in which values are mixed in.
uint64_t Mix(uint64_t h, uint64_t v) {
    h = (h ^ v) * kMul;
    return h ^ (h >> 31);
}

// Takes eight bytes at a time, by memcpy as the data may be unaligned, then up to seven left over.
// The length goes into the top byte: 20 bytes make two words and a tail of 4, with 20 on top.
uint64_t MixBytes(uint64_t h, const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        h = Mix(h, w);
    }
    uint64_t tail = 0;
    std::memcpy(&tail, p + i, n - i);
    return Mix(h, tail ^ (uint64_t(n) << 56));
}

// Bounds of the vertices a draw may touch: one pixel out for filtering and rounding.
Rect BoundsOf(std::span<const Vertex> vertices) {
    float x0 = vertices[0].position.x, x1 = x0, y0 = vertices[0].position.y, y1 = y0;
    for (const Vertex& v : vertices) {
        x0 = std::min(x0, v.position.x);
        x1 = std::max(x1, v.position.x);
        y0 = std::min(y0, v.position.y);
        y1 = std::max(y1, v.position.y);
    }
    return {x0 - 1, y0 - 1, x1 - x0 + 2, y1 - y0 + 2};
}

// Rectangles that merely touch do not intersect, and `out` is then left as it was. It is written
// last, so it may be one of the inputs, as in Send.
bool Intersect(const PixelRect& a, const PixelRect& b, PixelRect& out) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    if (x1 <= x0 || y1 <= y0) return false;
    out = {x0, y0, x1 - x0, y1 - y0};
    return true;
}

PixelRect Union(const PixelRect& a, const PixelRect& b) {
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

// Whole pixels covering the rectangle.
PixelRect Covering(const Rect& r) {
    // A plain cast would take -0.5 to 0 and lose a column, hence floor. An x of 10.3 with width
    // 5.2 covers 10 to 16, six pixels.
    const int x0 = static_cast<int>(std::floor(r.x)), y0 = static_cast<int>(std::floor(r.y));
    const int x1 = static_cast<int>(std::ceil(r.x + r.width)), y1 = static_cast<int>(std::ceil(r.y + r.height));
    return {x0, y0, x1 - x0, y1 - y0};
}

// True when the gap is under `slack` on both axes: at slack 16 a gap of 15 counts, one of 16 does
// not.
bool Near(const PixelRect& a, const PixelRect& b, int slack) {
    return a.x - slack < b.x + b.width && b.x - slack < a.x + a.width && a.y - slack < b.y + b.height &&
           b.y - slack < a.y + a.height;
}

// More rectangles than this become one around them all, as each rectangle goes through the whole
// command list again.
constexpr size_t kMaxDamageRects = 8;
constexpr int kMergeSlack = 16;           // pixels: rectangles this close are drawn as one
constexpr double kMostOfTheOutput = 0.6;  // damage over this share of the output draws it all

}  // namespace

void FrameRecorder::Begin(Renderer& target) {
    target_ = &target;
    output_ = target.OutputSize();
    cleared_ = false;
    clears_ = 0;
    clipped_ = false;
    commands_.clear();
    vertices_.clear();
    indices_.clear();
    points_.clear();
    shapes_.clear();
}

PixelSize FrameRecorder::OutputSize() const { return target_ ? target_->OutputSize() : PixelSize{}; }

void FrameRecorder::Clear(Color background) {
    if (++clears_ == 1) {
        // Remembered rather than stored as a command: Replay clears ahead of the commands, so this
        // call belongs before the frame's shapes.
        cleared_ = true;
        background_ = background;
        return;
    }
    // A second clear is drawn as a fill of the output (and makes the frame compare as all new).
    const Rgba8 c = ToRgba8(background);
    const float w = static_cast<float>(output_.width), h = static_cast<float>(output_.height);
    const Vertex v[4] = {{{0, 0}, c, {0, 0}}, {{w, 0}, c, {1, 0}}, {{w, h}, c, {1, 1}}, {{0, h}, c, {0, 1}}};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    const bool wasClipped = clipped_;
    clipped_ = false;
    DrawGeometry(nullptr, v, idx, BlendMode::None);
    clipped_ = wasClipped;
}

void FrameRecorder::SetClip(const PixelRect* clip) {
    clipped_ = clip != nullptr;
    if (clip) clip_ = *clip;
}

TexturePtr FrameRecorder::CreateTexture(PixelSize size, const uint8_t* rgba, const TextureOptions& options) {
    return target_ ? target_->CreateTexture(size, rgba, options) : nullptr;
}

// Passed on at once, not at Replay, so commands already recorded with this texture will draw its
// new pixels.
bool FrameRecorder::UpdateTexture(Texture& texture, const PixelRect* rect, const uint8_t* rgba, int pitch) {
    return target_ && target_->UpdateTexture(texture, rect, rgba, pitch);
}

bool FrameRecorder::ReadTexture(const Texture& texture, Image& out) {
    return target_ && target_->ReadTexture(texture, out);
}

// Reads the target as it is now, without the commands waiting for Replay.
bool FrameRecorder::ReadPixels(const PixelRect& rect, Image& out) {
    return target_ && target_->ReadPixels(rect, out);
}

// `vertices` and `indices` identify the shape; `drawn`, when given, is where it really lands and
// sets the bounds. A clipped shape's bounds shrink to the part inside its clip.
void FrameRecorder::AddShape(const Command& c, uint64_t hash, std::span<const Vertex> vertices,
                             std::span<const int> indices, std::span<const Vertex> drawn) {
    hash = MixBytes(hash, vertices.data(), vertices.size_bytes());
    if (!indices.empty()) hash = MixBytes(hash, indices.data(), indices.size_bytes());
    Rect b = BoundsOf(drawn.empty() ? vertices : drawn);
    if (c.clipped) {
        PixelRect in;
        if (!Intersect(Covering(b), c.clip, in)) return;  // clipped away: draws nothing
        b = {static_cast<float>(in.x), static_cast<float>(in.y), static_cast<float>(in.width),
             static_cast<float>(in.height)};
    }
    shapes_.push_back({hash, b});
}

void FrameRecorder::DrawGeometry(const Texture* texture, std::span<const Vertex> vertices,
                                 std::span<const int> indices, BlendMode blend) {
    if (vertices.empty()) return;
    Command c;
    c.kind = Kind::Geometry;
    c.texture = texture;
    c.blend = blend;
    c.clipped = clipped_;
    c.clip = clip_;
    c.firstVertex = static_cast<uint32_t>(vertices_.size());
    c.vertexCount = static_cast<uint32_t>(vertices.size());
    c.firstIndex = static_cast<uint32_t>(indices_.size());
    c.indexCount = static_cast<uint32_t>(indices.size());
    c.bounds = BoundsOf(vertices);
    vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
    indices_.insert(indices_.end(), indices.begin(), indices.end());
    commands_.push_back(c);

    // What the batch's shapes share goes into the head: a changed serial or revision of the
    // texture, another blend mode or a moved clip gives them all new hashes.
    uint64_t head = Mix(Mix(0x6a09e667f3bcc908ull, texture ? texture->serial() : 0), texture ? texture->revision() : 0);
    head = Mix(head, static_cast<uint64_t>(blend) | uint64_t(c.clipped) << 8);
    if (c.clipped) head = MixBytes(head, &c.clip, sizeof c.clip);
    // Quads as the draw list writes them (b, b+1, b+2, b, b+2, b+3) are compared one by one.
    const size_t n = indices.size();
    // Compared singly, a sprite that moves damages its own area, not the batch's. One index out of
    // pattern makes the whole batch a single shape.
    bool quads = n > 0 && n % 6 == 0;
    for (size_t i = 0; quads && i < n; i += 6) {
        const int b = indices[i];
        quads = b >= 0 && static_cast<size_t>(b) + 4 <= vertices.size() && indices[i + 1] == b + 1 &&
                indices[i + 2] == b + 2 && indices[i + 3] == b && indices[i + 4] == b + 2 && indices[i + 5] == b + 3;
    }
    if (!quads) {
        AddShape(c, head, vertices, indices);
        return;
    }
    for (size_t i = 0; i < n; i += 6) {
        const std::span<const Vertex> quad = vertices.subspan(static_cast<size_t>(indices[i]), 4);
        if (texture && target_ && target_->CopiesToWholePixels(*texture, *reinterpret_cast<const Vertex(*)[4]>(quad.data()))) {
            // Copied on whole pixels, its picture's size: it changes only when the pixel its
            // corner lands on does (or its picture, colour or part of the picture).
            Vertex snapped[4] = {quad[0], quad[1], quad[2], quad[3]};
            const Vec2 at{std::round(quad[0].position.x), std::round(quad[0].position.y)};
            // All four corners take the rounded position: x 10.2 and 10.4 hash alike, 10.6 does
            // not.
            for (Vertex& v : snapped) v.position = at;
            // The extra mix keeps this hash apart from that of a quad compared by its exact
            // corners; the true quad gives the bounds.
            AddShape(c, Mix(head, 0x5eed), snapped, {}, quad);
            continue;
        }
        // The indices are left out of the hash, as they tell no more than where in the batch the
        // quad sits: starting at 0 or at 4, it is the same shape.
        AddShape(c, head, quad, {});
    }
}

// The whole call is one shape, so moving one point damages all of its bounds. For this kind
// firstVertex and vertexCount refer to points_.
void FrameRecorder::DrawLines(std::span<const Vec2> points, Color color) {
    if (points.size() < 2) return;
    Command c;
    c.kind = Kind::Lines;
    c.clipped = clipped_;
    c.clip = clip_;
    c.color = color;
    c.firstVertex = static_cast<uint32_t>(points_.size());
    c.vertexCount = static_cast<uint32_t>(points.size());
    float x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
    for (const Vec2& p : points) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    c.bounds = {x0 - 1, y0 - 1, x1 - x0 + 2, y1 - y0 + 2};
    points_.insert(points_.end(), points.begin(), points.end());
    commands_.push_back(c);
    uint64_t head = MixBytes(0xbb67ae8584caa73bull, &color, sizeof color);
    head = Mix(head, uint64_t(c.clipped));
    if (c.clipped) head = MixBytes(head, &c.clip, sizeof c.clip);
    head = MixBytes(head, points.data(), points.size_bytes());
    Rect b = c.bounds;
    if (c.clipped) {
        PixelRect in;
        if (!Intersect(Covering(b), c.clip, in)) return;
        b = {static_cast<float>(in.x), static_cast<float>(in.y), static_cast<float>(in.width),
             static_cast<float>(in.height)};
    }
    shapes_.push_back({head, b});
}

// Fills scratch members although it is const, so one recorder must not run two compares at once.
void FrameRecorder::Compare(const FrameRecorder& before, Damage& out) const {
    out.Clear();
    // A partial redraw paints a known background first, so it needs a single clear of the same
    // colour in both frames, on the same target and size.
    if (before.target_ != target_ || before.output_ != output_ || !cleared_ || !before.cleared_ || clears_ != 1 ||
        before.clears_ != 1 || ToRgba8(background_) != ToRgba8(before.background_)) {
        out.all = true;
        return;
    }
    // Positions of each hash, in order, to find where a shape shows up next.
    auto index = [](const std::vector<Shape>& shapes, std::vector<std::pair<uint64_t, uint32_t>>& sorted) {
        sorted.clear();
        for (size_t i = 0; i < shapes.size(); ++i) sorted.push_back({shapes[i].hash, static_cast<uint32_t>(i)});
        std::sort(sorted.begin(), sorted.end());
    };
    index(before.shapes_, sortedBefore_);
    index(shapes_, sortedNow_);
    constexpr size_t kNone = ~size_t{0};
    auto next = [](const std::vector<std::pair<uint64_t, uint32_t>>& sorted, uint64_t hash, size_t from) {
        // Pairs sort by hash, then position, so this lands on the first place at or after `from`
        // that holds the hash.
        auto it = std::lower_bound(sorted.begin(), sorted.end(), std::make_pair(hash, static_cast<uint32_t>(from)));
        return it != sorted.end() && it->first == hash ? static_cast<size_t>(it->second) : kNone;
    };

    damaged_.clear();
    const std::vector<Shape>& old = before.shapes_;
    const std::vector<Shape>& now = shapes_;
    size_t i = 0, j = 0;
    // Equal shapes are passed over in step. A shape missing from the rest of the other frame is
    // damage; when both turn up later, the side with fewer shapes to pass is skipped and damaged.
    // Old A B C against new A C: B is gone, so its bounds are damaged, and C meets C. A shape that
    // changed has a new hash, so its old and new places are both damaged.
    while (i < old.size() && j < now.size()) {
        if (old[i].hash == now[j].hash) {
            ++i;
            ++j;
            continue;
        }
        const size_t oldAgain = next(sortedBefore_, now[j].hash, i);  // where the new shape was
        const size_t nowAgain = next(sortedNow_, old[i].hash, j);     // where the old shape went
        if (oldAgain == kNone && nowAgain == kNone) {
            damaged_.push_back(old[i++].bounds);
            damaged_.push_back(now[j++].bounds);
        } else if (nowAgain == kNone) {
            damaged_.push_back(old[i++].bounds);
        } else if (oldAgain == kNone) {
            damaged_.push_back(now[j++].bounds);
        } else if (nowAgain - j <= oldAgain - i) {
            while (j < nowAgain) damaged_.push_back(now[j++].bounds);
        } else {
            while (i < oldAgain) damaged_.push_back(old[i++].bounds);
        }
    }
    while (i < old.size()) damaged_.push_back(old[i++].bounds);
    while (j < now.size()) damaged_.push_back(now[j++].bounds);

    // Whole pixels on the output, close ones drawn as one; most of the output draws it all.
    const PixelRect screen{0, 0, output_.width, output_.height};
    for (const Rect& r : damaged_) {
        PixelRect p;
        if (!Intersect(Covering(r), screen, p)) continue;
        bool merged = false;
        for (PixelRect& q : out.rects)
            if (Near(q, p, kMergeSlack)) {
                q = Union(q, p);
                merged = true;
                break;
            }
        if (!merged) out.rects.push_back(p);
    }
    // A union can come near a third rectangle, so the search starts over after each one. It ends
    // because each union leaves one rectangle fewer.
    for (bool again = true; again;) {  // unions may now meet
        again = false;
        for (size_t a = 0; a < out.rects.size() && !again; ++a)
            for (size_t b = a + 1; b < out.rects.size(); ++b)
                if (Near(out.rects[a], out.rects[b], kMergeSlack)) {
                    out.rects[a] = Union(out.rects[a], out.rects[b]);
                    out.rects.erase(out.rects.begin() + static_cast<long>(b));
                    again = true;
                    break;
                }
    }
    if (out.rects.size() > kMaxDamageRects) {
        PixelRect all = out.rects[0];
        for (const PixelRect& r : out.rects) all = Union(all, r);
        out.rects.assign(1, all);
    }
    // The rectangles no longer overlap here, so no pixel is counted twice. At 1280 by 720 the
    // limit is 552960 pixels.
    double area = 0;
    for (const PixelRect& r : out.rects) area += double(r.width) * r.height;
    if (area > kMostOfTheOutput * double(output_.width) * output_.height) {
        out.rects.clear();
        out.all = true;
    }
}

void FrameRecorder::Send(const Command& c, const PixelRect* within) const {
    PixelRect clip = c.clip;
    bool clipped = c.clipped;
    if (within) {
        if (clipped ? !Intersect(clip, *within, clip) : !Intersect(Covering(c.bounds), *within, clip)) return;
        // The test against the bounds has overwritten clip; an unclipped command is cut by the
        // damage rectangle alone.
        if (!c.clipped) clip = *within;
        clipped = true;
    }
    target_->SetClip(clipped ? &clip : nullptr);
    if (c.kind == Kind::Lines) {
        target_->DrawLines({points_.data() + c.firstVertex, c.vertexCount}, c.color);
        return;
    }
    // The stored indices count from the command's own first vertex, so the vertices passed must
    // start there too.
    target_->DrawGeometry(c.texture, {vertices_.data() + c.firstVertex, c.vertexCount},
                          {indices_.data() + c.firstIndex, c.indexCount}, c.blend);
}

// With partial damage the target must still hold the earlier frame, as pixels outside the
// rectangles are left alone; with none, nothing is sent.
void FrameRecorder::Replay(const Damage& damage) const {
    if (!target_ || damage.none()) return;
    if (damage.all) {
        target_->SetClip(nullptr);
        if (cleared_) target_->Clear(background_);
        for (const Command& c : commands_) Send(c, nullptr);
        target_->SetClip(nullptr);
        return;
    }
    const Rgba8 bg = ToRgba8(background_);
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    for (const PixelRect& r : damage.rects) {
        // The background first, then every command that reaches the rectangle, clipped to it.
        const float x0 = static_cast<float>(r.x), y0 = static_cast<float>(r.y);
        const float x1 = x0 + static_cast<float>(r.width), y1 = y0 + static_cast<float>(r.height);
        const Vertex fill[4] = {{{x0, y0}, bg, {0, 0}}, {{x1, y0}, bg, {1, 0}}, {{x1, y1}, bg, {1, 1}}, {{x0, y1}, bg, {0, 1}}};
        target_->SetClip(&r);
        target_->DrawGeometry(nullptr, fill, idx, BlendMode::None);
        // Sent in recorded order, unchanged shapes included, so that blended ones build up over
        // the fresh background as they do in a full draw.
        for (const Command& c : commands_) Send(c, &r);
    }
    target_->SetClip(nullptr);
}

}  // namespace ws
