/*
 * Builds each collider's world-space Box2D shape on demand, answers bounds, point and overlap
 * queries from it, and keeps the per-world list of colliders. The queries go through Shape(),
 * which rebuilds only when the collider's key values or its transform's version differ from the
 * last build, and counts each rebuild in a revision that the contact system compares. Creating a
 * collider registers it; destroying one ends its contacts first and then takes it off the list.
 */
#include "platform/engine/physics2d/collider2d.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/physics2d/contact_system.h"
#include "platform/engine/physics2d/shape2d.h"
#include "platform/engine/world.h"

namespace ws {

namespace {

// Pieces thinner than this (a collapsed scale) touch nothing.
constexpr float kMinArea = 1e-10f;
constexpr float kWeld = 1e-6f;  // corners closer than this are one corner

bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Shoelace sum, positive for counter-clockwise corners: (0,0), (1,0), (1,1), (0,1) gives 1, and
// the reverse order gives -1.
float SignedArea(const std::vector<Vec2>& p) {
    float a = 0;
    for (size_t i = 0, n = p.size(); i < n; ++i) a += Vec2::Cross(p[i], p[(i + 1) % n]);
    return a * 0.5f;
}

// The first call replaces the box instead of widening it, because the box still holds the previous
// rebuild's bounds and would otherwise never shrink.
void Grow(b2AABB& box, bool& first, b2Vec2 lo, b2Vec2 hi) {
    if (first) {
        box.lowerBound = lo;
        box.upperBound = hi;
        first = false;
        return;
    }
    box.lowerBound = b2Min(box.lowerBound, lo);
    box.upperBound = b2Max(box.upperBound, hi);
}

// Turns one local convex piece into a world polygon; false when it collapsed.
bool MakePolygon(const std::vector<Vec2>& local, const Affine& m, std::vector<Vec2>& pts,
                 b2PolygonShape& out) {
    pts.clear();
    for (Vec2 v : local) {
        const Vec2 w = m.Apply(Vec3(v)).xy();
        if (!Finite(w)) return false;
        // A repeated corner would make a zero-length edge, whose normal below would divide by
        // zero.
        if (!pts.empty() && Vec2::Distance(pts.back(), w) < kWeld) continue;
        pts.push_back(w);
    }
    while (pts.size() > 1 && Vec2::Distance(pts.front(), pts.back()) < kWeld) pts.pop_back();
    // Box2D keeps polygon corners in arrays of b2_maxPolygonVertices entries, so a longer piece
    // must not reach the loop below.
    if (pts.size() < 3 || pts.size() > static_cast<size_t>(b2_maxPolygonVertices)) return false;
    const float area = SignedArea(pts);
    if (std::fabs(area) < kMinArea) return false;
    if (area < 0) std::reverse(pts.begin(), pts.end());  // a mirroring scale flips the winding

    // Filled by hand rather than with b2PolygonShape::Set, which welds and re-hulls at Box2D's
    // own tolerances and falls back to a unit box for small shapes.
    out.m_radius = 0;  // exact outlines: no skin
    out.m_count = static_cast<int32>(pts.size());
    b2Vec2 sum(0, 0);
    for (size_t i = 0; i < pts.size(); ++i) {
        const Vec2 a = pts[i], b = pts[(i + 1) % pts.size()];
        const Vec2 e = b - a;
        const float len = e.Length();
        out.m_vertices[i].Set(a.x, a.y);
        // The edge turned clockwise points outward only when the corners run counter-clockwise,
        // hence the reversal above: a bottom edge (2,0) gives (0,-1).
        out.m_normals[i].Set(e.y / len, -e.x / len);
        sum += out.m_vertices[i];
    }
    out.m_centroid = (1.0f / static_cast<float>(pts.size())) * sum;
    return true;
}

// Inside means in front of no edge's outward normal; a point exactly on an edge gives 0 and counts
// as inside.
bool PointInPolygon(const b2PolygonShape& s, b2Vec2 p) {
    for (int32 i = 0; i < s.m_count; ++i)
        if (b2Dot(s.m_normals[i], p - s.m_vertices[i]) > 0) return false;
    return true;
}

}  // namespace

Collider2D::Collider2D() : shape_(std::make_unique<ColliderShape>()) {}
// Defined here, where ColliderShape is a complete type, because unique_ptr needs that to delete
// it.
Collider2D::~Collider2D() = default;

void Collider2D::Describe(TypeInfo<Collider2D>& t) {
    t.Field("offset", &Collider2D::offset);
    t.Field("isTrigger", &Collider2D::isTrigger);
}

void Collider2D::OnCreate() { ColliderRegistry::Of(world()).Add(*this); }

void Collider2D::OnDestroy() {
    // Contacts end now, while this collider can still be handed to the other side.
    if (auto* contacts = world().FindSystem<ContactSystem>()) contacts->ColliderDestroyed(*this);
    ColliderRegistry::Of(world()).Remove(*this);
}

const ColliderShape& Collider2D::Shape() const {
    ColliderShape& s = *shape_;
    s.scratchKey.clear();
    WriteShapeKey(s.scratchKey);
    const bool localChanged = !s.built || s.scratchKey != s.key;
    if (localChanged) {
        s.key.swap(s.scratchKey);
        s.built = true;
        // Starts from a blank shape, since a builder may append to the pieces, as the polygon
        // collider does.
        s.local = LocalShape2D{};
        const std::string error = BuildLocalShape(s.local);
        s.localUsable = error.empty();
        if (!s.localUsable) world().log().Error(std::string(TypeName()) + ": " + error, &gameObject());
    }
    const uint64_t version = transform().version();
    if (!localChanged && version == s.transformVersion) return s;
    s.transformVersion = version;
    ++s.revision;

    // Read before Grow overwrites the box, for the motion worked out at the end.
    const b2Vec2 oldCentre = s.empty ? b2Vec2(0, 0) : s.aabb.GetCenter();
    const bool wasEmpty = s.empty;
    s.empty = true;
    s.polygons.clear();
    s.isCircle = s.local.isCircle;
    bool first = true;
    if (s.localUsable) {
        const Affine& m = transform().LocalToWorld();
        if (s.local.isCircle) {
            // A circle stays round: it takes the larger of the two axis scales.
            const Vec2 c = m.Apply(Vec3(s.local.center)).xy();
            // The lengths of the transformed unit axes are the axis scales: with 2 and 3, a radius
            // of 0.5 becomes 1.5.
            const float sx = m.ApplyVector({1, 0, 0}).xy().Length();
            const float sy = m.ApplyVector({0, 1, 0}).xy().Length();
            const float r = s.local.radius * std::max(sx, sy);
            if (Finite(c) && std::isfinite(r) && r > 0) {
                s.circle.m_p.Set(c.x, c.y);
                s.circle.m_radius = r;
                Grow(s.aabb, first, {c.x - r, c.y - r}, {c.x + r, c.y + r});
                s.empty = false;
            }
        } else {
            for (const auto& piece : s.local.pieces) {
                b2PolygonShape poly;
                // A collapsed piece is skipped on its own; the shape is empty only when no piece
                // is left.
                if (!MakePolygon(piece, m, s.scratchPoints, poly)) continue;
                for (int32 i = 0; i < poly.m_count; ++i)
                    Grow(s.aabb, first, poly.m_vertices[i], poly.m_vertices[i]);
                s.polygons.push_back(poly);
            }
            s.empty = s.polygons.empty();
        }
    }
    // Grow has not run in this case, so without this the box would keep the bounds of the last
    // non-empty shape.
    if (s.empty) {
        const Vec3 p = transform().position();
        s.aabb.lowerBound.Set(p.x, p.y);
        s.aabb.upperBound.Set(p.x, p.y);
    }
    // Zero when the shape appears or vanishes, because there is no earlier or later centre to
    // measure from. Otherwise a centre going from (1,0) to (1.5,0) gives (0.5,0), which the
    // contact system passes to MoveProxy as the displacement.
    s.motion = (s.empty || wasEmpty) ? b2Vec2(0, 0) : s.aabb.GetCenter() - oldCentre;
    return s;
}

Rect Collider2D::bounds() const {
    const ColliderShape& s = Shape();
    const b2Vec2 lo = s.aabb.lowerBound, hi = s.aabb.upperBound;
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool Collider2D::ContainsPoint(Vec2 point) const {
    const ColliderShape& s = Shape();
    if (s.empty) return false;
    const b2Vec2 p(point.x, point.y);
    if (p.x < s.aabb.lowerBound.x || p.y < s.aabb.lowerBound.y || p.x > s.aabb.upperBound.x ||
        p.y > s.aabb.upperBound.y)
        return false;
    if (s.isCircle) return b2DistanceSquared(p, s.circle.m_p) <= s.circle.m_radius * s.circle.m_radius;
    for (const auto& poly : s.polygons)
        if (PointInPolygon(poly, p)) return true;
    return false;
}

// ShapesOverlap reads its arguments as they are, so both shapes are refreshed here first.
bool Collider2D::Overlaps(const Collider2D& other) const { return ShapesOverlap(Shape(), other.Shape()); }

bool Collider2D::ShapesOverlap(const ColliderShape& a, const ColliderShape& b) {
    if (a.empty || b.empty || !b2TestOverlap(a.aabb, b.aabb)) return false;
    // The corners and centres are already in world space, so neither side needs a further
    // transform.
    b2Transform identity;
    identity.SetIdentity();
    auto test = [&](const b2Shape& x, const b2Shape& y) {
        return b2TestOverlap(&x, 0, &y, 0, identity, identity);
    };
    if (a.isCircle && b.isCircle) return test(a.circle, b.circle);
    if (a.isCircle || b.isCircle) {
        const ColliderShape& round = a.isCircle ? a : b;
        const ColliderShape& poly = a.isCircle ? b : a;
        for (const auto& p : poly.polygons)
            if (test(round.circle, p)) return true;
        return false;
    }
    for (const auto& p : a.polygons)
        for (const auto& q : b.polygons)
            if (test(p, q)) return true;
    return false;
}

// --- registry ---

ColliderRegistry& ColliderRegistry::Of(World& world) {
    if (auto* r = world.Service<ColliderRegistry>()) return *r;
    auto made = std::make_shared<ColliderRegistry>();
    // Taken before the pointer is moved into the world, after which `made` is empty.
    ColliderRegistry& ref = *made;
    world.Provide<ColliderRegistry>(std::move(made));
    return ref;
}

// Unlike Of, this creates nothing, so the result is null until a first collider has registered.
const ColliderRegistry* ColliderRegistry::Find(const World& world) {
    return world.Service<ColliderRegistry>();
}

void ColliderRegistry::Add(Collider2D& c) {
    if (c.registered_) return;
    // Compacts once more than half the slots are holes: 17 holes in 33 slots qualify, 17 in 34 do
    // not. Survivors keep their order, so the list stays in creation order, and each one's index
    // is rewritten to match its new slot.
    if (holes_ > 16 && holes_ * 2 > list_.size()) {
        size_t keep = 0;
        for (Collider2D* x : list_) {
            if (!x) continue;
            x->registryIndex_ = keep;
            list_[keep++] = x;
        }
        list_.resize(keep);
        holes_ = 0;
    }
    c.registered_ = true;
    c.serial_ = nextSerial_++;
    c.registryIndex_ = list_.size();
    list_.push_back(&c);
}

void ColliderRegistry::Remove(Collider2D& c) {
    if (!c.registered_) return;
    c.registered_ = false;
    // Leaves a hole that ForEach skips instead of erasing, so the other colliders' registryIndex_
    // values stay correct.
    list_[c.registryIndex_] = nullptr;
    ++holes_;
}

}  // namespace ws
