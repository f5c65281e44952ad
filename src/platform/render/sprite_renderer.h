#pragma once
// A sprite in the world at its transform's position, rotation and scale; one world unit is
// `pixelsPerUnit` of the sprite's pixels and the sprite's pivot sits on the transform.
#include "platform/render/world_renderer.h"

namespace rov {

class SpriteRenderer : public WorldRenderer {
    ROV_COMPONENT(SpriteRenderer)
  public:
    SpriteRef sprite;
    Color color = Color::white();
    bool flipX = false, flipY = false;

    SpriteRenderer() = default;
    explicit SpriteRenderer(SpriteRef s) : sprite(std::move(s)) {}

    // World size of the sprite without the transform's scale.
    Vector2 spriteSize() const;
    void DrawWorld(Graphics& g, const ViewTransform& view) override;
    std::optional<Rect> WorldBounds() const override;
};

}  // namespace rov
