#pragma once
// Base of everything drawn in screen pixels after the world: UI canvases, overlays, debug views.
// The renderer knows nothing more about them than their order.
#include <cstdint>
#include <vector>

#include "platform/core/gameobject.h"
#include "platform/render/graphics.h"

namespace rov {

class ScreenLayer : public Component {
  public:
    // Lower orders draw first (further back); equal orders draw in creation order.
    int sortingOrder = 0;

    ScreenLayer();
    ScreenLayer(const ScreenLayer& o);
    ~ScreenLayer() override;

    virtual void DrawScreen(Graphics& /*g*/) {}
    // A layer drawn by another one (a nested canvas) returns false so it is not drawn twice.
    virtual bool drawsInScreenPass() const { return true; }

    uint64_t creationSerial() const { return serial_; }
    // Active and enabled layers that draw in the screen pass, back to front.
    static std::vector<ScreenLayer*> ActiveInDrawOrder();
    size_t& registrySlot() { return slot_; }  // bookkeeping of the live list

  private:
    uint64_t serial_;
    size_t slot_ = 0;
};

}  // namespace rov
