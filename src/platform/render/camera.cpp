/*
 * Keeps a list of live cameras, picks the main one and converts points between world, viewport,
 * screen and pixel space. The Camera conversions all pass through viewport space and read the
 * transform and output size afresh on each call. ViewTransform::Of folds the same world-to-pixel
 * mapping into six coefficients, so it has to be built again once the camera or the output
 * changes.
 */
#include "platform/render/camera.h"

#include <cmath>

#include "platform/render/registry.h"
#include "platform/render/renderer.h"
#include "platform/render/world_renderer.h"

namespace rov {
namespace {
// Built on first use, so a camera constructed during static initialisation still finds a ready
// list.
render_detail::LiveList<Camera>& Cameras() {
    static render_detail::LiveList<Camera> list;
    return list;
}
// Floor for the half height, which ends up as a divisor: a size of zero would divide by zero and a
// negative one would mirror the view.
constexpr float kMinSize = 1e-4f;
}  // namespace

Camera::Camera() : serial_(render_detail::NextSerial()) {
    Cameras().Add(this, slot_);
}
// A copy registers as a camera in its own right, with a new serial for main() to rank it by. slot_
// is not copied because it belongs to the source's own entry in the list.
Camera::Camera(const Camera& o)
    : Component(o),
      orthographicSize(o.orthographicSize),
      backgroundColor(o.backgroundColor),
      targetW_(o.targetW_),
      targetH_(o.targetH_),
      serial_(render_detail::NextSerial()) {
    Cameras().Add(this, slot_);
}
Camera::~Camera() {
    Cameras().Remove(this, slot_);
}

Camera* Camera::main() {
    Camera* tagged = nullptr;
    Camera* any = nullptr;
    for (Camera* c : Cameras().items()) {
        if (!c->gameObject() || c->markedForDestroy() || !c->isActiveAndEnabled()) continue;
        // The lowest serial wins in both searches, so the result does not depend on the order of
        // the list.
        if (!any || c->serial_ < any->serial_) any = c;
        if (c->CompareTag("MainCamera") && (!tagged || c->serial_ < tagged->serial_)) tagged = c;
    }
    return tagged ? tagged : any;
}

void Camera::SetTargetSize(int width, int height) {
    targetW_ = std::max(width, 0);
    targetH_ = std::max(height, 0);
}

int Camera::pixelWidth() const {
    // Both sides must be positive for the explicit size to count: after SetTargetSize(800, 0),
    // width and height both come from the fallback.
    if (targetW_ > 0 && targetH_ > 0) return targetW_;
    if (Renderer* r = Renderer::Current()) return r->width();
    return 1920;
}
int Camera::pixelHeight() const {
    if (targetW_ > 0 && targetH_ > 0) return targetH_;
    if (Renderer* r = Renderer::Current()) return r->height();
    return 1080;
}
float Camera::aspect() const {
    int h = pixelHeight();
    return h > 0 ? float(pixelWidth()) / float(h) : 1.0f;
}
float Camera::pixelsPerUnit() const {
    return float(pixelHeight()) / (2.0f * std::max(orthographicSize, kMinSize));
}

Vector3 Camera::ViewportToWorldPoint(Vector3 v) const {
    float hh = std::max(orthographicSize, kMinSize), hw = hh * aspect();
    // Maps 0..1 to -1..1 times the half extents: with size 5 and aspect 2, viewport (1, 0.5)
    // becomes local (10, 0), which is then rotated and moved to the camera.
    Vector2 local{(v.x - 0.5f) * 2.0f * hw, (v.y - 0.5f) * 2.0f * hh};
    const Transform* t = transform();
    Vector3 p = t->position();
    Vector2 w = Vector2(p) + local.Rotated(t->rotation());
    return {w.x, w.y, p.z + v.z};
}

Vector3 Camera::WorldToViewportPoint(Vector3 w) const {
    float hh = std::max(orthographicSize, kMinSize), hw = hh * aspect();
    const Transform* t = transform();
    Vector3 p = t->position();
    // Undoes ViewportToWorldPoint in reverse order: the position comes off first, then the
    // rotation.
    Vector2 local = Vector2(w.x - p.x, w.y - p.y).Rotated(-t->rotation());
    return {local.x / (2.0f * hw) + 0.5f, local.y / (2.0f * hh) + 0.5f, w.z - p.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 w) const {
    Vector3 v = WorldToViewportPoint(w);
    return {v.x * float(pixelWidth()), v.y * float(pixelHeight()), v.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 s) const {
    float pw = float(std::max(pixelWidth(), 1)), ph = float(std::max(pixelHeight(), 1));
    return ViewportToWorldPoint({s.x / pw, s.y / ph, s.z});
}

Vector2 Camera::WorldToPixel(Vector2 w) const {
    Vector3 v = WorldToViewportPoint(w);
    return {v.x * float(pixelWidth()), (1.0f - v.y) * float(pixelHeight())};
}

Vector2 Camera::PixelToWorld(Vector2 px) const {
    float pw = float(std::max(pixelWidth(), 1)), ph = float(std::max(pixelHeight(), 1));
    return ViewportToWorldPoint({px.x / pw, 1.0f - px.y / ph, 0});
}

Rect Camera::ViewBounds() const {
    Vector2 c[4] = {ViewportToWorldPoint({0, 0, 0}), ViewportToWorldPoint({1, 0, 0}),
                    ViewportToWorldPoint({1, 1, 0}), ViewportToWorldPoint({0, 1, 0})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    // Rotation can make any corner the extreme one, so all four are compared: a 10 x 10 view
    // turned by 45 degrees gives a box about 14.14 on a side.
    for (auto& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

ViewTransform ViewTransform::Of(const Camera& camera, int width, int height) {
    ViewTransform v;
    v.width = std::max(width, 1);
    v.height = std::max(height, 1);
    v.pixelsPerUnit = float(v.height) / (2.0f * std::max(camera.orthographicSize, kMinSize));
    const Transform* t = camera.transform();
    v.rotation = t->rotation();
    Vector3 p = t->position();
    float r = v.rotation * Mathf::Deg2Rad, cs = std::cos(r), sn = std::sin(r);
    float ppu = v.pixelsPerUnit;
    // Rotates by the negative camera angle and scales, with the second row negated because pixel y
    // runs down. The offsets then put the camera position at the output's centre: at 1920x1080,
    // size 5, no rotation and position (2, 1), the scale is 108, tx is 744 and ty is 648, so (2,
    // 1) lands on (960, 540).
    v.a = ppu * cs;
    v.b = ppu * sn;
    v.c = ppu * sn;
    v.d = -ppu * cs;
    v.tx = float(v.width) / 2 - v.a * p.x - v.b * p.y;
    v.ty = float(v.height) / 2 - v.c * p.x - v.d * p.y;
    // Inverse reads the six coefficients, so they must all be set before this.
    Vector2 corners[4] = {v.Inverse({0, 0}), v.Inverse({float(v.width), 0}),
                          v.Inverse({float(v.width), float(v.height)}), v.Inverse({0, float(v.height)})};
    v.viewBounds = BoundsOf(corners, 4);
    return v;
}

Vector2 ViewTransform::Inverse(Vector2 px) const {
    // For a transform built by Of this is minus pixelsPerUnit squared; a value near zero cannot be
    // inverted and yields the origin.
    float det = a * d - b * c;
    if (std::fabs(det) < 1e-12f) return {};
    float x = px.x - tx, y = px.y - ty;
    return {(d * x - b * y) / det, (-c * x + a * y) / det};
}

}  // namespace rov
