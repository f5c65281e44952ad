#pragma once
// A ribbon behind a moving object: samples the transform's world position after every frame's
// updates while `emitting`, and each sample fades out over `time` seconds (scaled time, so a
// paused game freezes the trail). Width and colour run from start (the head) to end (the tail).
#include <deque>

#include "platform/render/world_renderer.h"

namespace rov {

class TrailRenderer : public WorldRenderer {
    ROV_COMPONENT(TrailRenderer)
  public:
    bool emitting = true;
    float time = 0.5f;
    float startWidth = 0.3f, endWidth = 0.0f;
    Color startColor = Color::white(), endColor = Color(1, 1, 1, 0);
    float minVertexDistance = 0.05f;
    TextureRef texture;  // optional, stretched along the trail

    void Clear() { points_.clear(); }
    int positionCount() const { return static_cast<int>(points_.size()); }
    Vector2 GetPosition(int i) const { return points_.at(static_cast<size_t>(i)).position; }

    void OnEnable() override { points_.clear(); }
    void LateUpdate() override;
    void DrawWorld(Graphics& g, const ViewTransform& view) override;
    std::optional<Rect> WorldBounds() const override;

  private:
    struct Point {
        Vector2 position;
        float born;
    };
    std::deque<Point> points_;  // oldest first
    std::vector<RawVertex> verts_;
    std::vector<int> indices_;
};

}  // namespace rov
