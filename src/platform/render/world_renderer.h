#pragma once
// Base of everything drawn in the world pass under the main camera. Draw order: sortingOrder,
// then renderQueue(), then creation order; only active and enabled renderers draw, and those
// whose world bounds miss the view are skipped.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/gameobject.h"
#include "platform/render/camera.h"
#include "platform/render/graphics.h"

namespace rov {

class WorldRenderer : public Component {
  public:
    int sortingOrder = 0;

    WorldRenderer();
    WorldRenderer(const WorldRenderer& o);
    ~WorldRenderer() override;

    virtual int renderQueue() const { return 0; }
    virtual void DrawWorld(Graphics& g, const ViewTransform& view) = 0;
    // World-space box for culling; none = always drawn.
    virtual std::optional<Rect> WorldBounds() const { return std::nullopt; }
    // A world-space box that this renderer paints over in full with opaque pixels when it draws
    // (what lies under it from earlier renderers never shows); none = no such promise.
    virtual std::optional<Rect> OpaqueWorldBox() const { return std::nullopt; }

    uint64_t creationSerial() const { return serial_; }
    // A pooled renderer handed out again takes the place in the draw order a new one would.
    void RenewCreationSerial();
    size_t& registrySlot() { return slot_; }  // bookkeeping of the live list
    // Active and enabled renderers, back to front.
    static std::vector<WorldRenderer*> ActiveInDrawOrder();

  private:
    uint64_t serial_;
    size_t slot_ = 0;
};

// The box around a set of points (helper for WorldBounds implementations).
Rect BoundsOf(const Vector2* points, size_t count);

// Screen boxes (pixels, y down) that opaque renderers paint in full: the first row from which
// down to the bottom of a width x height screen they cover every pixel together, edge to edge
// without a gap; none when they do not. Reorders `boxes`.
std::optional<float> CoveredFromRow(std::vector<Rect>& boxes, float width, float height);

}  // namespace rov
