#include "platform/render/sprite_renderer.h"

#include <cmath>

namespace rov {

Vector2 SpriteRenderer::spriteSize() const {
    if (!sprite) return {};
    float ppu = sprite->pixelsPerUnit > 0 ? sprite->pixelsPerUnit : 100.0f;
    return {sprite->width() / ppu, sprite->height() / ppu};
}

std::optional<Rect> SpriteRenderer::WorldBounds() const {
    if (!sprite || !sprite->texture) return Rect{};  // nothing to draw: an empty box is culled
    Vector2 size = spriteSize();
    Vector3 s = transform()->lossyScale();
    float w = size.x * std::fabs(s.x), h = size.y * std::fabs(s.y);
    // A circle around the pivot that holds every rotation of the sprite.
    float px = std::max(sprite->pivot.x, 1 - sprite->pivot.x) * w;
    float py = std::max(sprite->pivot.y, 1 - sprite->pivot.y) * h;
    float r = std::sqrt(px * px + py * py);
    Vector3 p = transform()->position();
    return Rect{p.x - r, p.y - r, 2 * r, 2 * r};
}

void SpriteRenderer::DrawWorld(Graphics& g, const ViewTransform& view) {
    if (!sprite || !sprite->texture || !sprite->texture->Ready()) return;
    const Transform* t = transform();
    Vector3 s = t->lossyScale();
    Vector2 size = spriteSize();
    float pw = size.x * std::fabs(s.x) * view.pixelsPerUnit,
          ph = size.y * std::fabs(s.y) * view.pixelsPerUnit;
    if (pw < 0.01f || ph < 0.01f) return;
    bool fx = flipX != (s.x < 0), fy = flipY != (s.y < 0);
    // Mirroring happens about the pivot, as a negative scale would.
    float pivX = fx ? 1 - sprite->pivot.x : sprite->pivot.x;
    float pivY = fy ? 1 - sprite->pivot.y : sprite->pivot.y;
    Vector2 pivotPx{pivX * pw, (1 - pivY) * ph};
    Vector2 at = view.Apply(t->position());
    Rect dst{at.x - pivotPx.x, at.y - pivotPx.y, pw, ph};
    // World rotation is counter-clockwise with y up; on screen (y down) that is clockwise-negative.
    float screenRotation = -Mathf::DeltaAngle(0.0f, t->rotation() - view.rotation);
    if (std::fabs(screenRotation) < 1e-3f) screenRotation = 0.0f;  // keeps the plain blit path
    g.DrawTexture(*sprite->texture, sprite->source(), dst, color, screenRotation, pivotPx, fx, fy);
}

}  // namespace rov
