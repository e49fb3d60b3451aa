#pragma once
// A line through two or more points, its colour and width running from the first point to the
// last, with round joins (and round ends if asked), sorted with the other drawables:
//
//   "line": { "points": [[-3, 0], [0, 1.5], [3, 0]], "startWidth": 0.3, "endWidth": 0.1,
//             "startColor": "#e4572e", "endColor": "#f2c94c", "roundCaps": true }
//
// Points are world positions, or local to the object with useWorldSpace off; widths are in world
// units either way.

#include <vector>

#include "platform/render/drawable.h"

namespace ws {

class LineRenderer : public Drawable {
public:
    // --- authored fields ---
    std::vector<Vec3> points;
    bool useWorldSpace = true;
    Color startColor;
    Color endColor;
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    bool roundCaps = false;

    static void Describe(TypeInfo<LineRenderer>& t);

    int positionCount() const { return static_cast<int>(points.size()); }
    void SetPositionCount(int count);
    // Out-of-range indices are a programming error: asserted, and ignored in release builds.
    void SetPosition(int index, Vec3 position);
    Vec3 GetPosition(int index) const;
    void SetColors(Color start, Color end);
    void SetWidths(float start, float end);

    bool WorldBounds(Rect& out) const override;
    void Draw(DrawContext& context) override;

private:
    Vec2 WorldPoint(size_t i) const;
    int Add(Vec2 position, Rgba8 color);
    void Triangle(int a, int b, int c);
    void Fan(int hub, Vec2 center, Vec2 from, float radius, float sweep, Rgba8 color, int first, int last);

    // Scratch buffers, kept between frames so drawing allocates only while a line grows.
    std::vector<Vec2> pixels_;
    std::vector<float> halfWidths_;
    std::vector<Rgba8> colors_;
    std::vector<Vertex> vertices_;
    std::vector<int> indices_;
};

}  // namespace ws
