/*
 * Turns a list of points into triangles in pixel space, with width and colour blended by distance
 * along the line. Draw projects and thins the points, measures them, then walks the segments while
 * carrying the indices of the strip's current left and right edge vertices; Fan fills round
 * corners and ends. Add and Triangle append to scratch buffers that Draw clears first, so a vertex
 * index holds only within one Draw.
 */
#include "platform/render/line_renderer.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

#include "platform/engine/game_object.h"

namespace ws {

namespace {

constexpr float kArcStep = kPi / 10;  // at most 18 degrees between the points of a round part

// A zero vector stays zero instead of dividing by zero; Draw tests for that when two normals
// cancel.
Vec2 Normalized(Vec2 v) {
    const float l = v.Length();
    return l > 0 ? v / l : Vec2{};
}

// A quarter turn counter-clockwise with y up: (1, 0) gives (0, 1), so the normal points to the
// left of the direction of travel.
Vec2 Perp(Vec2 d) { return {-d.y, d.x}; }

}  // namespace

void LineRenderer::Describe(TypeInfo<LineRenderer>& t) {
    t.Inherit<Drawable>();
    t.Field("points", &LineRenderer::points);
    t.Field("useWorldSpace", &LineRenderer::useWorldSpace);
    t.Field("startColor", &LineRenderer::startColor);
    t.Field("endColor", &LineRenderer::endColor);
    t.Field("startWidth", &LineRenderer::startWidth);
    t.Field("endWidth", &LineRenderer::endWidth);
    t.Field("roundCaps", &LineRenderer::roundCaps);
}

// A negative count empties the line; shrinking drops points from the end and keeps the rest.
void LineRenderer::SetPositionCount(int count) { points.resize(static_cast<size_t>(std::max(0, count))); }

void LineRenderer::SetPosition(int index, Vec3 position) {
    assert(index >= 0 && index < positionCount());
    if (index >= 0 && index < positionCount()) points[static_cast<size_t>(index)] = position;
}

Vec3 LineRenderer::GetPosition(int index) const {
    assert(index >= 0 && index < positionCount());
    return index >= 0 && index < positionCount() ? points[static_cast<size_t>(index)] : Vec3{};
}

void LineRenderer::SetColors(Color start, Color end) {
    startColor = start;
    endColor = end;
}

void LineRenderer::SetWidths(float start, float end) {
    startWidth = start;
    endWidth = end;
}

Vec2 LineRenderer::WorldPoint(size_t i) const {
    return useWorldSpace ? points[i].xy() : transform().TransformPoint(points[i]).xy();
}

bool LineRenderer::WorldBounds(Rect& out) const {
    if (points.size() < 2) return false;
    float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    for (size_t i = 0; i < points.size(); ++i) {
        const Vec2 p = WorldPoint(i);
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    // The width at any point lies between the two end widths, so half the larger one covers the
    // line: widths 0.3 and 0.1 pad each side by 0.15.
    const float pad = std::max(startWidth, endWidth) * 0.5f;
    out = {x0 - pad, y0 - pad, x1 - x0 + 2 * pad, y1 - y0 + 2 * pad};
    return true;
}

int LineRenderer::Add(Vec2 position, Rgba8 color) {
    vertices_.push_back({position, color, {0, 0}});
    return static_cast<int>(vertices_.size()) - 1;
}

void LineRenderer::Triangle(int a, int b, int c) {
    indices_.push_back(a);
    indices_.push_back(b);
    indices_.push_back(c);
}

// Triangles from `hub` to an arc of `radius` around `center`, starting at direction `from` and
// turning by `sweep` radians; the arc's end vertices are `first` and `last`.
void LineRenderer::Fan(int hub, Vec2 center, Vec2 from, float radius, float sweep, Rgba8 color, int first,
                       int last) {
    // A sweep of 100 degrees takes ceil(100 / 18) = 6 steps, so five new vertices between `first`
    // and `last`. A tiny sweep still gives one triangle.
    const int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / kArcStep)));
    const float a0 = std::atan2(from.y, from.x);
    int previous = first;
    for (int k = 1; k < steps; ++k) {
        const float a = a0 + sweep * static_cast<float>(k) / static_cast<float>(steps);
        const int v = Add(center + Vec2{std::cos(a), std::sin(a)} * radius, color);
        Triangle(hub, previous, v);
        previous = v;
    }
    // The arc closes on the caller's own vertex rather than a computed one, so no rounding gap
    // opens against the neighbouring segment.
    Triangle(hub, previous, last);
}

void LineRenderer::Draw(DrawContext& ctx) {
    const float ppu = ctx.view.PixelsPerUnit();
    // The points in pixels, without repeats (they have no direction).
    pixels_.clear();
    halfWidths_.clear();
    colors_.clear();
    float total = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const Vec2 p = ctx.view.WorldToPixel(WorldPoint(i));
        if (!pixels_.empty()) {
            const float d = Vec2::Distance(p, pixels_.back());
            // The distance is taken from the last point kept, not the last one read, so a run of
            // tiny steps still yields a point once it has moved far enough.
            if (d < 1e-3f) continue;
            total += d;
        }
        pixels_.push_back(p);
        halfWidths_.push_back(total);  // the length so far, for now
    }
    const size_t n = pixels_.size();
    if (n < 2) return;
    for (size_t i = 0; i < n; ++i) {
        const float t = total > 0 ? halfWidths_[i] / total : 0;
        // Each entry changes here from length so far to half width in pixels. With points at 0, 30
        // and 120 pixels, the middle has t = 0.25; widths 0.3 to 0.1 give 0.25 there, and at 100
        // pixels per unit a half width of 12.5.
        halfWidths_[i] = std::max(0.0f, Lerp(startWidth, endWidth, t)) * 0.5f * ppu;
        colors_.push_back(ToRgba8(Color::Lerp(startColor, endColor, t)));
    }

    vertices_.clear();
    indices_.clear();
    Vec2 dir = Normalized(pixels_[1] - pixels_[0]);
    Vec2 nrm = Perp(dir);
    // From here on `left` and `right` are the edge vertices where the next segment begins, and
    // `dir` and `nrm` belong to the segment arriving at the point being handled.
    int left = Add(pixels_[0] + nrm * halfWidths_[0], colors_[0]);
    int right = Add(pixels_[0] - nrm * halfWidths_[0], colors_[0]);
    if (roundCaps) {
        const int hub = Add(pixels_[0], colors_[0]);
        // The negative half turn from the right edge to the left passes through -dir, so the cap
        // bulges backwards, away from the line.
        Fan(hub, pixels_[0], -nrm, halfWidths_[0], -kPi, colors_[0], right, left);
    }
    for (size_t i = 1; i + 1 < n; ++i) {
        const Vec2 p = pixels_[i];
        const float hw = halfWidths_[i];
        const Rgba8 c = colors_[i];
        const Vec2 nextDir = Normalized(pixels_[i + 1] - p);
        const Vec2 nextNrm = Perp(nextDir);
        const float cross = Vec2::Cross(dir, nextDir);
        const float dot = Vec2::Dot(dir, nextDir);
        const Vec2 mid = Normalized(nrm + nextNrm);
        // The cross product is also near zero when the line doubles back; the dot product keeps
        // that case out of this branch.
        if (std::fabs(cross) < 1e-3f && dot > 0) {
            // Straight on: one pair of vertices on the miter.
            const float k = hw / std::max(Vec2::Dot(mid, nrm), 0.5f);
            const int l = Add(p + mid * k, c), r = Add(p - mid * k, c);
            Triangle(left, right, l);
            Triangle(right, r, l);
            left = l, right = r;
        } else {
            // The outer side gets a round join, the inner side one miter vertex, kept within the
            // shorter neighbouring segment so short segments do not fold over.
            const float s = cross > 0 ? -1.0f : 1.0f;  // +1: the outer side is the left one
            const float reach = std::min(Vec2::Distance(pixels_[i - 1], p), Vec2::Distance(p, pixels_[i + 1]));
            // Both vectors are unit length, so this is the cosine of half the turn. A right-angle
            // turn gives about 0.707, and a half width of 5 then puts the inner vertex about 7.07
            // from the point, if `reach` allows.
            const float cosHalf = Vec2::Dot(mid, nrm);
            const float miter = mid.Length() > 0 ? std::min(hw / std::max(cosHalf, 0.1f), std::max(hw, reach)) : hw;
            // On an exact reversal the two normals cancel and `mid` is zero, so another direction
            // has to stand in.
            const Vec2 innerDir = mid.Length() > 0 ? mid : -dir;
            const int inner = Add(p - innerDir * (s * miter), c);
            const int outerIn = Add(p + nrm * (s * hw), c);
            const int outerOut = Add(p + nextNrm * (s * hw), c);
            // The arriving segment ends on the inner vertex and the outer corner square to it; the
            // leaving one starts from the same inner vertex and `outerOut`.
            const int endLeft = s > 0 ? outerIn : inner, endRight = s > 0 ? inner : outerIn;
            Triangle(left, right, endLeft);
            Triangle(right, endRight, endLeft);
            // The signed angle between the normals is also the angle between the outer corners,
            // since both are scaled by the same `s`; the arc therefore ends at `outerOut`.
            const float sweep = std::atan2(Vec2::Cross(nrm, nextNrm), Vec2::Dot(nrm, nextNrm));
            Fan(inner, p, nrm * s, hw, sweep, c, outerIn, outerOut);
            left = s > 0 ? outerOut : inner;
            right = s > 0 ? inner : outerOut;
        }
        dir = nextDir;
        nrm = nextNrm;
    }
    const Vec2 last = pixels_[n - 1];
    const int l = Add(last + nrm * halfWidths_[n - 1], colors_[n - 1]);
    const int r = Add(last - nrm * halfWidths_[n - 1], colors_[n - 1]);
    Triangle(left, right, l);
    Triangle(right, r, l);
    if (roundCaps) {
        const int hub = Add(last, colors_[n - 1]);
        // Starting from the left edge, the same negative half turn now passes through +dir, so
        // this cap bulges forwards.
        Fan(hub, last, nrm, halfWidths_[n - 1], -kPi, colors_[n - 1], l, r);
    }
    ctx.list.AddTriangles(nullptr, vertices_, indices_);
}

}  // namespace ws
