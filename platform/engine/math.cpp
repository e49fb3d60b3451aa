#include "platform/engine/math.h"

namespace ws {

Affine Affine::Trs(Vec3 p, Vec3 e, Vec3 s) {
    // Rotation order Z, then X, then Y (applied to the vector in that order), the usual one for
    // 2D scenes where almost everything turns about z.
    // Most transforms do not turn at all, or only about z: no trigonometry for an angle of zero
    // (the same values: cos 0 is 1 and sin ±0 is ±0).
    const auto turn = [](float degrees, float& cosine, float& sine) {
        if (degrees == 0) {
            cosine = 1, sine = degrees;
            return;
        }
        cosine = std::cos(degrees * kDegToRad), sine = std::sin(degrees * kDegToRad);
    };
    float cx, sx, cy, sy, cz, sz;
    turn(e.x, cx, sx);
    turn(e.y, cy, sy);
    turn(e.z, cz, sz);
    // R = Ry * Rx * Rz
    const float r00 = cy * cz + sy * sx * sz, r01 = -cy * sz + sy * sx * cz, r02 = sy * cx;
    const float r10 = cx * sz, r11 = cx * cz, r12 = -sx;
    const float r20 = -sy * cz + cy * sx * sz, r21 = sy * sz + cy * sx * cz, r22 = cy * cx;
    Affine a;
    // columns scaled by s
    a.m[0][0] = r00 * s.x; a.m[0][1] = r10 * s.x; a.m[0][2] = r20 * s.x;
    a.m[1][0] = r01 * s.y; a.m[1][1] = r11 * s.y; a.m[1][2] = r21 * s.y;
    a.m[2][0] = r02 * s.z; a.m[2][1] = r12 * s.z; a.m[2][2] = r22 * s.z;
    a.t = p;
    return a;
}

Vec3 Affine::ApplyVector(Vec3 v) const {
    return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z,
            m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
            m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z};
}

Vec3 Affine::Apply(Vec3 p) const { return ApplyVector(p) + t; }

Affine Affine::operator*(const Affine& o) const {
    Affine r;
    for (int c = 0; c < 3; ++c) {
        const Vec3 col = ApplyVector({o.m[c][0], o.m[c][1], o.m[c][2]});
        r.m[c][0] = col.x; r.m[c][1] = col.y; r.m[c][2] = col.z;
    }
    r.t = Apply(o.t);
    return r;
}

Affine Affine::Inverse() const {
    const float a = m[0][0], b = m[1][0], c = m[2][0];
    const float d = m[0][1], e = m[1][1], f = m[2][1];
    const float g = m[0][2], h = m[1][2], i = m[2][2];
    const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    float det = a * A + b * B + c * C;
    Affine r;
    if (std::fabs(det) < 1e-12f) {
        // A collapsed scale has no inverse; map everything back to the origin instead of NaNs.
        for (auto& col : r.m) for (float& v : col) v = 0;
        r.t = {};
        return r;
    }
    const float inv = 1.0f / det;
    // row-major inverse entries
    const float i00 = A * inv, i01 = -(b * i - c * h) * inv, i02 = (b * f - c * e) * inv;
    const float i10 = B * inv, i11 = (a * i - c * g) * inv, i12 = -(a * f - c * d) * inv;
    const float i20 = C * inv, i21 = -(a * h - b * g) * inv, i22 = (a * e - b * d) * inv;
    r.m[0][0] = i00; r.m[1][0] = i01; r.m[2][0] = i02;
    r.m[0][1] = i10; r.m[1][1] = i11; r.m[2][1] = i12;
    r.m[0][2] = i20; r.m[1][2] = i21; r.m[2][2] = i22;
    r.t = -r.ApplyVector(t);
    return r;
}

float DeltaAngle(float from, float to) {
    float d = std::fmod(to - from, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}

}  // namespace ws
