/*
 * Draws colliders as flat shapes during the world pass and moves a camera after a target.
 * ColliderGizmos takes each enabled collider, carries its local points into the world, and hands
 * them to Polygon and Thick, which apply the view and submit triangles. BuildGizmoView creates the
 * camera and the gizmo object. It searches for a DemoDriver just once, so the demo car has to
 * exist before it is called.
 */
#include "content/collider_gizmos.h"

#include <cmath>

#include "platform/physics/physics.h"

namespace rov {
namespace {
// Fills by a triangle fan from the first point, so four points give triangles 0-1-2 and 0-2-3.
// This suits convex shapes; fewer than three points draw nothing.
void Polygon(Graphics& g, const ViewTransform& view, const std::vector<Vector2>& world, Color c) {
    if (world.size() < 3) return;
    std::vector<Vertex2D> v;
    v.reserve(world.size());
    std::vector<int> idx;
    for (auto& p : world) v.push_back({view.Apply(p), c, {}});
    for (int i = 1; i + 1 < static_cast<int>(world.size()); ++i) idx.insert(idx.end(), {0, i, i + 1});
    g.DrawGeometry(nullptr, v, idx);
}

// The ends go through the view before the line is widened, so the width is in pixels and stays the
// same at any zoom. Half of it goes to each side.
void Thick(Graphics& g, const ViewTransform& view, Vector2 a, Vector2 b, float widthPx, Color c) {
    Vector2 pa = view.Apply(a), pb = view.Apply(b);
    Vector2 d = (pb - pa).normalized();
    Vector2 n{-d.y * widthPx / 2, d.x * widthPx / 2};
    std::vector<Vertex2D> v{{pa + n, c, {}}, {pb + n, c, {}}, {pb - n, c, {}}, {pa - n, c, {}}};
    g.DrawGeometry(nullptr, v, {0, 1, 2, 0, 2, 3});
}
}  // namespace

void ColliderGizmos::DrawWorld(Graphics& g, const ViewTransform& view) {
    for (auto* col : FindObjectsOfType<Collider2D>()) {
        if (!col->enabled()) continue;
        Transform* t = col->transform();
        Color c = col->isTrigger() ? trigger : solid;
        auto toWorld = [&](Vector2 local) {
            // The offset is added in local space, before the transform, so it turns and scales
            // with the object.
            return static_cast<Vector2>(t->TransformPoint(local + col->offset()));
        };
        if (auto* box = dynamic_cast<BoxCollider2D*>(col)) {
            Vector2 h = box->size() * 0.5f;
            Polygon(g, view,
                    {toWorld({-h.x, -h.y}), toWorld({h.x, -h.y}), toWorld({h.x, h.y}), toWorld({-h.x, h.y})},
                    c);
        } else if (auto* circle = dynamic_cast<CircleCollider2D*>(col)) {
            std::vector<Vector2> pts;
            float r = circle->radius();
            // 24 points, 15 degrees apart, stand in for the circle.
            for (int i = 0; i < 24; ++i) {
                float a = static_cast<float>(i) / 24.0f * 2.0f * Mathf::PI;
                pts.push_back(toWorld({r * std::cos(a), r * std::sin(a)}));
            }
            Polygon(g, view, pts, col->isTrigger() ? trigger : wheel);
            // A spoke shows the wheel turning.
            Thick(g, view, toWorld({0, 0}), toWorld({r * 0.9f, 0}), 3.0f, Color::RGB(0xd1d5db));
        } else if (auto* poly = dynamic_cast<PolygonCollider2D*>(col)) {
            std::vector<Vector2> pts;
            for (auto& p : poly->points()) pts.push_back(toWorld(p));
            Polygon(g, view, pts, c);
        } else if (auto* edge = dynamic_cast<EdgeCollider2D*>(col)) {
            const auto& pts = edge->points();
            for (size_t i = 0; i + 1 < pts.size(); ++i) {
                Vector2 a = toWorld(pts[i]), b = toWorld(pts[i + 1]);
                // Fill down from the edge so the ground reads as land, then a bright top line.
                Vector2 a2{a.x, view.viewBounds.y - 1}, b2{b.x, view.viewBounds.y - 1};
                // Segments wholly left or right of the view are skipped, which matters for a
                // ground line of hundreds of points.
                if (std::max(a.x, b.x) < view.viewBounds.x || std::min(a.x, b.x) > view.viewBounds.xMax())
                    continue;
                Polygon(g, view, {a, b, b2, a2}, Color::RGB(0x8b5e34));
                Thick(g, view, a, b, 8.0f, ground);
            }
        }
    }
}

// Runs in LateUpdate so that it follows where the target ended up after this frame's updates.
void FollowCamera::LateUpdate() {
    if (!target) return;
    Vector3 want = target->position() + Vector3(lead);
    Vector3 cur = transform()->position();
    // Covers a share of the remaining gap: smoothing 4 and a frame of 0.02 s close 8% of it. The
    // clamp stops a frame longer than 0.25 s from overshooting. Unscaled time keeps the camera
    // moving when game time is slowed or paused.
    float k = Mathf::Clamp01(smoothing * Time::unscaledDeltaTime);
    Vector3 next = Vector3::Lerp(cur, want, k);
    // Depth stays the camera's own, so following never pulls it toward the target's z.
    next.z = cur.z;
    transform()->SetPosition(next);
}

}  // namespace rov

#include "content/demo_scene.h"
#include "platform/render/camera.h"

namespace rov {
void BuildGizmoView() {
    auto* camObj = GameObject::Create("Main Camera");
    camObj->tag = "MainCamera";
    auto* cam = camObj->AddComponent<Camera>();
    cam->orthographicSize = 6.0f;
    cam->backgroundColor = Color::RGB(0x9bd4f5);
    auto* follow = camObj->AddComponent<FollowCamera>();
    if (auto* driver = FindObjectOfType<DemoDriver>()) {
        follow->target = driver->transform();
        // Starts at the spot LateUpdate steers to, so the view doesn't slide in at first. With no
        // driver the target stays empty and the camera stays put.
        camObj->transform()->SetPosition(driver->transform()->position() + Vector3(follow->lead));
    }
    GameObject::Create("Gizmos")->AddComponent<ColliderGizmos>();
}
}  // namespace rov
