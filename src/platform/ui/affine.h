#pragma once
// 2D affine maps for the UI: local rectangle space -> canvas space -> screen pixels.
#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/core/math.h"

namespace rov {

// (x, y) -> (a*x + c*y + tx, b*x + d*y + ty)
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Affine2 Translate(Vector2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static Affine2 Scale(Vector2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
    // Counter-clockwise in a y-up space.
    static Affine2 Rotate(float degrees) {
        float r = degrees * Mathf::Deg2Rad, cs = std::cos(r), sn = std::sin(r);
        return {cs, sn, -sn, cs, 0, 0};
    }
    // Translate * Rotate * Scale, the usual local transform.
    static Affine2 TRS(Vector2 t, float degrees, Vector2 s) {
        if (degrees == 0.0f) return {s.x, 0, 0, s.y, t.x, t.y};
        Affine2 m = Rotate(degrees) * Scale(s);
        m.tx = t.x;
        m.ty = t.y;
        return m;
    }

    Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Vector2 ApplyVector(Vector2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    Affine2 operator*(const Affine2& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    float determinant() const { return a * d - b * c; }
    std::optional<Affine2> Inverse() const {
        float det = determinant();
        if (std::fabs(det) < 1e-12f) return std::nullopt;
        float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return Affine2{ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
    // Lengths of the mapped unit axes: how many output units one local unit becomes.
    float scaleX() const { return std::sqrt(a * a + b * b); }
    float scaleY() const { return std::sqrt(c * c + d * d); }
    // No rotation or shear: rectangles stay axis-aligned.
    bool axisAligned() const { return std::fabs(b) < 1e-5f && std::fabs(c) < 1e-5f; }
};

// The axis-aligned box around rectangle `r` mapped by `m`.
inline Rect BoundsOf(const Affine2& m, const Rect& r) {
    Vector2 p[4] = {m.Apply({r.x, r.y}), m.Apply({r.x, r.yMax()}), m.Apply({r.xMax(), r.yMax()}),
                    m.Apply({r.xMax(), r.y})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (auto& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace rov
