#pragma once
// Draws every collider's shape in flat colours: the look of the physics demo, and a tuning aid
// for any scene (ground, car bodies, wheels, triggers).
#include "platform/render/world_renderer.h"

namespace rov {

class ColliderGizmos : public WorldRenderer {
    ROV_COMPONENT(ColliderGizmos)
  public:
    Color solid = Color::RGB(0x3b82f6);
    Color wheel = Color::RGB(0x1f2937);
    Color ground = Color::RGB(0x22a55a);
    Color trigger = Color::RGB(0xf59e0b, 0.45f);
    void DrawWorld(Graphics& g, const ViewTransform& view) override;
};

// Keeps the camera on a target, a little ahead of it.
class FollowCamera : public Component {
    ROV_COMPONENT(FollowCamera)
  public:
    Ref<Transform> target;
    Vector2 lead{3.0f, 1.0f};
    float smoothing = 4.0f;
    void LateUpdate() override;
};

}  // namespace rov

namespace rov {
// A camera that follows the first car it finds, and the shapes drawn.
void BuildGizmoView();
}  // namespace rov
