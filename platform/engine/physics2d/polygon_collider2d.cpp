/*
 * Checks a polygon collider's outline and cuts it into the convex pieces that the base class turns
 * into world shapes. Duplicate corners are dropped first; outlines with crossing edges or no area
 * are refused with an error text, and the rest are put in counter-clockwise order. A convex
 * outline is then split into fans, and a concave one is cut into triangles by ear clipping.
 */
#include "platform/engine/physics2d/polygon_collider2d.h"

#include <algorithm>
#include <cmath>

namespace ws {

namespace {

constexpr size_t kMaxCorners = 8;  // Box2D's limit for one convex piece

// Twice the signed area of the triangle, positive for a left turn: (0,0), (1,0), (0,1) gives 1.
float Cross(Vec2 o, Vec2 a, Vec2 b) { return Vec2::Cross(a - o, b - o); }

// Expects a counter-clockwise triangle; points on its border count as inside.
bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

// Looks only at the turn at each corner. A five-pointed star drawn in one stroke also turns the
// same way throughout, so EdgesCross has to rule that out beforehand.
bool IsConvex(const std::vector<Vec2>& p, float tolerance) {
    for (size_t i = 0, n = p.size(); i < n; ++i)
        if (Cross(p[i], p[(i + 1) % n], p[(i + 2) % n]) < -tolerance) return false;
    return true;
}

// Only a true crossing counts: an endpoint lying on the other segment's line gives 0 and fails the
// strict comparisons.
bool SegmentsCross(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    const float d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

bool EdgesCross(const std::vector<Vec2>& p) {
    const size_t n = p.size();
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue;  // neighbours through the closing edge
            if (SegmentsCross(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n])) return true;
        }
    return false;
}

// Counter-clockwise convex outline into fans of at most kMaxCorners corners.
void SplitConvex(const std::vector<Vec2>& p, std::vector<std::vector<Vec2>>& out) {
    // Each fan begins at the last corner of the one before, so they meet along a diagonal from
    // corner 0. Twelve corners give 0 to 7, then 0 with 7 to 11.
    for (size_t start = 1; start + 1 < p.size(); start += kMaxCorners - 2) {
        std::vector<Vec2> piece{p[0]};
        for (size_t i = start; i < p.size() && piece.size() < kMaxCorners; ++i) piece.push_back(p[i]);
        out.push_back(std::move(piece));
    }
}

// Ear clipping of a simple counter-clockwise outline; false when no ear is left.
bool Triangulate(const std::vector<Vec2>& p, std::vector<std::vector<Vec2>>& out) {
    std::vector<size_t> idx(p.size());
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = i;
    while (idx.size() > 3) {
        bool clipped = false;
        const size_t n = idx.size();
        for (size_t k = 0; k < n && !clipped; ++k) {
            const Vec2 a = p[idx[(k + n - 1) % n]], b = p[idx[k]], c = p[idx[(k + 1) % n]];
            if (Cross(a, b, c) <= 0) continue;  // reflex or flat corner
            bool empty = true;
            for (size_t j = 0; j < n && empty; ++j) {
                const Vec2 q = p[idx[j]];
                // Compared by position, not index, so another corner at the same place as one of
                // the ear's does not block it.
                if (q == a || q == b || q == c) continue;
                empty = !InTriangle(q, a, b, c);
            }
            if (!empty) continue;
            out.push_back({a, b, c});
            idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(k));
            clipped = true;
        }
        // Triangles already clipped stay in `out`, so the caller has to clear it.
        if (!clipped) return false;
    }
    out.push_back({p[idx[0]], p[idx[1]], p[idx[2]]});
    return true;
}

}  // namespace

void PolygonCollider2D::Describe(TypeInfo<PolygonCollider2D>& t) {
    t.Field("points", &PolygonCollider2D::points);
    t.Inherit<Collider2D>();
}

void PolygonCollider2D::WriteShapeKey(std::vector<float>& key) const {
    // The offset belongs to the key because BuildLocalShape adds it to every corner.
    key.push_back(offset.x);
    key.push_back(offset.y);
    for (Vec2 p : points) {
        key.push_back(p.x);
        key.push_back(p.y);
    }
}

std::string PolygonCollider2D::BuildLocalShape(LocalShape2D& out) const {
    std::vector<Vec2> p;
    for (Vec2 v : points) {
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) return "points must be finite numbers";
        const Vec2 q = v + offset;
        // Together with the closing check below, (0,0), (1,0), (1,0), (1,1), (0,0) comes down to
        // three corners.
        if (p.empty() || !(p.back() == q)) p.push_back(q);
    }
    while (p.size() > 1 && p.front() == p.back()) p.pop_back();
    if (p.size() < 3) return "points must list at least 3 different corners, not " + std::to_string(p.size());
    float area = 0;
    float extent = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        area += Vec2::Cross(p[i], p[(i + 1) % p.size()]);
        extent = std::max({extent, std::fabs(p[i].x), std::fabs(p[i].y)});
    }
    if (EdgesCross(p)) return "points outline edges that cross each other";
    // The limit grows with the square of the largest coordinate, as areas do: at 100 it is 1e-8.
    // `area` is the unhalved sum, twice the real area.
    if (std::fabs(area) <= 1e-12f * std::max(1.0f, extent * extent)) return "points enclose no area";
    // IsConvex, SplitConvex and Triangulate all rely on counter-clockwise order.
    if (area < 0) std::reverse(p.begin(), p.end());
    if (IsConvex(p, 1e-7f * std::max(1.0f, extent * extent))) {
        SplitConvex(p, out.pieces);
        return {};
    }
    if (!Triangulate(p, out.pieces)) {
        out.pieces.clear();
        return "points outline a shape that cannot be cut into convex pieces";
    }
    return {};
}

}  // namespace ws
