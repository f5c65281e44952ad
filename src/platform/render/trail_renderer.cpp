/*
 * Turns a moving transform into a fading ribbon of triangles. LateUpdate keeps a queue of timed
 * positions; DrawWorld copies that queue, adds the current position and builds two vertices per
 * sample, while WorldBounds gives the box around the stored samples. All three work from points_,
 * and ages are measured against Time::time, so stamping, expiry and fading must stay on that one
 * clock.
 */
#include "platform/render/trail_renderer.h"

#include <cmath>

#include "platform/core/time.h"

namespace rov {

void TrailRenderer::LateUpdate() {
    // Expiry runs before the emitting test, so a trail that has stopped emitting still fades out.
    // Testing only the front is enough because samples are queued in order of birth.
    float now = Time::time;
    while (!points_.empty() && now - points_.front().born > time) points_.pop_front();
    if (!emitting) return;
    Vector2 p = transform()->position();
    if (points_.empty() || (p - points_.back().position).magnitude() >= minVertexDistance) {
        points_.push_back({p, now});
    } else if (points_.size() >= 2) {
        // Small moves refresh the head instead of piling up samples.
        points_.back() = {p, now};
    }
}

std::optional<Rect> TrailRenderer::WorldBounds() const {
    // An empty box rather than none, since none would mean "always drawn".
    if (points_.empty()) return Rect{};
    float x0 = points_[0].position.x, x1 = x0, y0 = points_[0].position.y, y1 = y0;
    for (const auto& p : points_) {
        x0 = std::min(x0, p.position.x);
        x1 = std::max(x1, p.position.x);
        y0 = std::min(y0, p.position.y);
        y1 = std::max(y1, p.position.y);
    }
    float w = std::max(startWidth, endWidth);
    return Rect{x0 - w, y0 - w, x1 - x0 + 2 * w, y1 - y0 + 2 * w};
}

void TrailRenderer::DrawWorld(Graphics& g, const ViewTransform& view) {
    // The live head (the object now) joins the newest sample so the ribbon never lags.
    std::vector<Point> pts(points_.begin(), points_.end());
    if (emitting) {
        Vector2 head = transform()->position();
        if (pts.empty() || (head - pts.back().position).magnitude() > 1e-4f)
            pts.push_back({head, Time::time});
    }
    if (pts.size() < 2 || time <= 0) return;
    verts_.clear();
    indices_.clear();
    float now = Time::time;
    size_t n = pts.size();
    for (size_t i = 0; i < n; ++i) {
        Vector2 a = view.Apply(pts[i > 0 ? i - 1 : i].position),
                b = view.Apply(pts[i + 1 < n ? i + 1 : i].position);
        Vector2 dir = (b - a).normalized();
        // A unit vector has squared length 1, so a value under 0.5 means the neighbours coincide
        // and give no direction.
        if (dir.sqrMagnitude() < 0.5f) dir = {1, 0};
        Vector2 normal{-dir.y, dir.x};
        // 0 at the head, 1 where a sample is about to vanish.
        float age = Mathf::Clamp01((now - pts[i].born) / time);
        // Half the width in pixels, because the two vertices sit on either side of the centre: 0.3
        // units at 100 pixels per unit gives 15.
        float width = Mathf::LerpUnclamped(startWidth, endWidth, age) * view.pixelsPerUnit * 0.5f;
        Color8 col = ToColor8(Color::Lerp(startColor, endColor, age));
        Vector2 c = view.Apply(pts[i].position);
        float u = n > 1 ? float(i) / float(n - 1) : 0.0f;
        verts_.push_back({{c.x + normal.x * width, c.y + normal.y * width}, col, {u, 0}});
        verts_.push_back({{c.x - normal.x * width, c.y - normal.y * width}, col, {u, 1}});
        if (i + 1 < n) {
            // Sample i owns vertices 2i and 2i+1, so i = 1 yields triangles 2,3,5 and 5,4,2.
            int k = static_cast<int>(2 * i);
            indices_.insert(indices_.end(), {k, k + 1, k + 3, k + 3, k + 2, k});
        }
    }
    g.DrawGeometryRaw(texture && texture->Ready() ? texture.get() : nullptr, verts_.data(),
                      static_cast<int>(verts_.size()), indices_.data(), static_cast<int>(indices_.size()));
}

}  // namespace rov
