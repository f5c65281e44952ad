#pragma once
// Scroll views: ScrollRect moves a content rectangle inside a viewport by dragging (with inertia
// and clamping); PagedScroll, on the same object, turns it into a snapping carousel.
#include "platform/ui/canvas.h"
#include "platform/ui/pointer.h"

namespace rov {

// Components on a ScrollRect's object that want to know when a drag starts and ends.
class IScrollDragListener {
  public:
    virtual ~IScrollDragListener() = default;
    virtual void OnScrollBeginDrag() {}
    virtual void OnScrollEndDrag() {}
};

class ScrollRect : public Component, public IDragHandler {
    ROV_COMPONENT(ScrollRect)
  public:
    enum class MovementType { Unrestricted, Clamped };

    Ref<RectTransform> content;
    // The visible window; this object's RectTransform when unset.
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Clamped;
    bool inertia = true;
    // Share of the speed left after one second of gliding.
    float decelerationRate = 0.135f;
    // Content units per second, in the content's parent space.
    Vector2 velocity{0, 0};
    UIEvent<Vector2> onValueChanged;

    bool isDragging() const { return dragging_; }
    void StopMovement() { velocity = {0, 0}; }

    // 0 = content at its left (bottom) end, 1 = at its right (top) end.
    float horizontalNormalizedPosition() const { return NormalizedPosition(0); }
    float verticalNormalizedPosition() const { return NormalizedPosition(1); }
    void SetHorizontalNormalizedPosition(float v) { SetNormalizedPosition(0, v); }
    void SetVerticalNormalizedPosition(float v) { SetNormalizedPosition(1, v); }
    float NormalizedPosition(int axis) const;
    void SetNormalizedPosition(int axis, float value);

    // Moves the content (anchored position), clamped when movementType is Clamped.
    void SetContentPosition(Vector2 anchored);
    // The smallest move (in the content's parent space) that puts `anchored` inside the limits.
    Vector2 ClampOffset(Vector2 anchored) const;

    void OnBeginDrag(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnEndDrag(const PointerEventData& e) override;
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;

  private:
    RectTransform* View() const;
    std::optional<Vector2> ContentParentLocal(Vector2 screenPx) const;
    // Content and view rectangles in the view's local space.
    bool Bounds(Rect& view, Rect& contentBox) const;
    Vector2 ParentToView(Vector2 d) const;
    Vector2 ViewToParent(Vector2 d) const;

    bool dragging_ = false;
    Vector2 pointerStart_, contentStart_, prevPosition_;
};

// Pages along one axis: page i sits where the content's anchored position is
// firstPagePosition - i * pageStep. A quick, short swipe moves one page; any other drag ends on
// the nearest page; the content then glides there and snaps.
class PagedScroll : public Component, public IScrollDragListener {
    ROV_COMPONENT(PagedScroll)
  public:
    bool horizontal = true;
    int pageCount = 1;
    float pageStep = 100.0f;
    float firstPagePosition = 0.0f;
    int startingPage = 0;
    // A drag ending within this many seconds...
    float fastSwipeTime = 0.3f;
    // ...and covering more than this many units (but less than the view's size) turns one page.
    float fastSwipeDistance = 100.0f;
    // Each frame the content covers min(1, rate x frame time) of the remaining distance.
    float decelerationRate = 10.0f;
    float snapDistance = 0.25f;
    // After every page change by swipe (next, previous or nearest page), with the new page.
    UIEvent<int> onPageChangedBySwipe;

    int currentPage() const { return currentPage_; }
    bool isGliding() const { return gliding_; }
    // Clamps to the first and last page, makes it current at once and glides there.
    void GoToPage(int page);
    void NextPage() { GoToPage(currentPage_ + 1); }
    void PreviousPage() { GoToPage(currentPage_ - 1); }
    // Jumps without gliding.
    void SetPageImmediately(int page);
    float PagePosition(int page) const;
    int NearestPage(float position) const;
    float contentPosition() const;

    void Start() override;
    void Update() override;
    void OnScrollBeginDrag() override;
    void OnScrollEndDrag() override;

  private:
    ScrollRect* Scroll() const { return GetComponent<ScrollRect>(); }
    void SetContentPositionAxis(float v);
    int ClampPage(int page) const;
    float ViewSize() const;

    int currentPage_ = 0;
    bool gliding_ = false;
    bool dragging_ = false;
    float dragStartTime_ = 0.0f;
    float dragStartPosition_ = 0.0f;
};

}  // namespace rov
