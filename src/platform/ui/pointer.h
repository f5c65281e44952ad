#pragma once
// What pointer input hands to UI components. The input system finds the topmost raycast target
// under the pointer and then the nearest handler on it or its parents.
#include "platform/core/math.h"

namespace rov {

struct PointerEventData {
    int pointerId = 0;
    Vector2 position;       // screen pixels, top-left origin
    Vector2 pressPosition;  // where the pointer went down
    Vector2 delta;          // since the previous event of this pointer
};

// Buttons, toggles, sliders: press, release, click (press and release on the same handler).
class IPointerHandler {
  public:
    virtual ~IPointerHandler() = default;
    // False while the handler ignores pointers (not interactable); it still blocks what is below.
    virtual bool AcceptsPointer() const { return true; }
    virtual void OnPointerDown(const PointerEventData&) {}
    // Delivered to whatever got the down, even when released elsewhere or no longer interactable.
    virtual void OnPointerUp(const PointerEventData&) {}
    virtual void OnPointerClick(const PointerEventData&) {}
    // The pointer that pressed this handler moved onto or off it.
    virtual void OnPointerEnter(const PointerEventData&) {}
    virtual void OnPointerExit(const PointerEventData&) {}
};

// Scroll views and sliders: drags that start on them.
class IDragHandler {
  public:
    virtual ~IDragHandler() = default;
    virtual bool AcceptsDrag() const { return true; }
    virtual void OnBeginDrag(const PointerEventData&) {}
    virtual void OnDrag(const PointerEventData&) {}
    virtual void OnEndDrag(const PointerEventData&) {}
};

}  // namespace rov
