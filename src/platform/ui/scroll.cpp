/*
 * Moves a content rectangle behind a view by dragging and gliding, and optionally settles it on
 * pages. ScrollRect turns pointer positions into content positions, keeps them within limits when
 * Clamped, and measures a velocity during the drag that Update carries on after release.
 * LateUpdate then corrects content that was resized. PagedScroll hears the start and end of each
 * drag through IScrollDragListener, picks a page on release and eases the content there itself,
 * with the ScrollRect's inertia switched off.
 */
#include "platform/ui/scroll.h"

#include <algorithm>
#include <cmath>

#include "platform/core/time.h"

namespace rov {
namespace {

float Axis(Vector2 v, int a) {
    return a == 0 ? v.x : v.y;
}
void SetAxis(Vector2& v, int a, float value) {
    (a == 0 ? v.x : v.y) = value;
}

// Bounding box of r after the map; all four corners are needed because the map may rotate.
Rect BoxIn(const Affine2& toTarget, const Rect& r) {
    Vector2 p[4] = {toTarget.Apply({r.x, r.y}), toTarget.Apply({r.x, r.yMax()}),
                    toTarget.Apply({r.xMax(), r.yMax()}), toTarget.Apply({r.xMax(), r.y})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (auto& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

void Notify(GameObject* go, void (IScrollDragListener::*fn)()) {
    // The pointers are copied first, so a listener may add components without upsetting the loop.
    // Enabled and destroy flags are tested just before each call, so an earlier listener can
    // switch off a later one.
    std::vector<Component*> comps;
    for (auto& c : go->components()) comps.push_back(c.get());
    for (Component* c : comps)
        if (auto* l = dynamic_cast<IScrollDragListener*>(c); l && c->enabled() && !c->markedForDestroy())
            (l->*fn)();
}

}  // namespace

// ---- ScrollRect --------------------------------------------------------------------------------

RectTransform* ScrollRect::View() const {
    if (RectTransform* v = viewport.get()) return v;
    return GetComponent<RectTransform>();
}

// Gives both rectangles in the view's local space, where they can be compared directly. Returns
// false when either object is missing or the view's map has no inverse, for example at zero scale;
// the outputs are then not set.
bool ScrollRect::Bounds(Rect& view, Rect& contentBox) const {
    RectTransform* v = View();
    RectTransform* c = content.get();
    if (!v || !c) return false;
    ui::Space vs = ui::SpaceOf(v->transform());
    ui::Space cs = ui::SpaceOf(c->transform());
    auto inv = vs.toCanvas.Inverse();
    if (!inv) return false;
    view = vs.rect;
    contentBox = BoxIn(*inv * cs.toCanvas, cs.rect);
    return true;
}

// Limits are checked in view space, but anchoredPosition lives in the space of the content's
// parent. This and ViewToParent convert offsets between the two, without translation, and return d
// unchanged when no conversion is possible.
Vector2 ScrollRect::ParentToView(Vector2 d) const {
    RectTransform* v = View();
    RectTransform* c = content.get();
    if (!v || !c || !c->transform()->parent()) return d;
    Affine2 parentToCanvas = ui::SpaceOf(c->transform()->parent()).toCanvas;
    auto inv = ui::SpaceOf(v->transform()).toCanvas.Inverse();
    if (!inv) return d;
    return inv->ApplyVector(parentToCanvas.ApplyVector(d));
}

Vector2 ScrollRect::ViewToParent(Vector2 d) const {
    RectTransform* v = View();
    RectTransform* c = content.get();
    if (!v || !c || !c->transform()->parent()) return d;
    auto inv = ui::SpaceOf(c->transform()->parent()).toCanvas.Inverse();
    if (!inv) return d;
    return inv->ApplyVector(ui::SpaceOf(v->transform()).toCanvas.ApplyVector(d));
}

// Measured in the parent's space, not the content's own: the content moves during the drag and
// would shift its own reference.
std::optional<Vector2> ScrollRect::ContentParentLocal(Vector2 screenPx) const {
    RectTransform* c = content.get();
    if (!c || !c->transform()->parent()) return std::nullopt;
    Canvas* cv = c->canvas();
    Affine2 toScreen =
        (cv ? cv->canvasToScreen() : Affine2{}) * ui::SpaceOf(c->transform()->parent()).toCanvas;
    auto inv = toScreen.Inverse();
    if (!inv) return std::nullopt;
    return inv->Apply(screenPx);
}

// Returns the correction to add to `anchored`, zero when it is within limits. Bounds describes the
// current position, so the box is first shifted to the one asked about. With a view of 0 to 100
// and content that would span 10 to 210, the result is -10.
Vector2 ScrollRect::ClampOffset(Vector2 anchored) const {
    RectTransform* c = content.get();
    Rect view, box;
    if (!c || !Bounds(view, box)) return {0, 0};
    Vector2 shift = ParentToView(anchored - c->anchoredPosition);
    box.x += shift.x;
    box.y += shift.y;
    Vector2 off{0, 0};
    for (int a = 0; a < 2; ++a) {
        if ((a == 0 && !horizontal) || (a == 1 && !vertical)) continue;
        float cmin = a == 0 ? box.x : box.y, cmax = a == 0 ? box.xMax() : box.yMax();
        float vmin = a == 0 ? view.x : view.y, vmax = a == 0 ? view.xMax() : view.yMax();
        // Content smaller than the view rests where its pivot puts it.
        if (cmax - cmin < vmax - vmin) {
            // The box is padded to the view's size according to the pivot: content 60 high in a
            // view of 100 with pivot y 1 gets all 40 below it, so it rests at the top; a pivot of
            // 0.5 centres it.
            float excess = (vmax - vmin) - (cmax - cmin);
            float p = Axis(c->pivot, a);
            cmin -= excess * p;
            cmax += excess * (1 - p);
        }
        if (cmin > vmin + 1e-4f)
            SetAxis(off, a, vmin - cmin);
        else if (cmax < vmax - 1e-4f)
            SetAxis(off, a, vmax - cmax);
    }
    return ViewToParent(off);
}

void ScrollRect::SetContentPosition(Vector2 pos) {
    RectTransform* c = content.get();
    if (!c) return;
    if (movementType == MovementType::Clamped) pos += ClampOffset(pos);
    if (pos == c->anchoredPosition) return;
    c->anchoredPosition = pos;
    onValueChanged.Invoke({horizontalNormalizedPosition(), verticalNormalizedPosition()});
}

// 0 means the content's left or bottom edge meets the view's, 1 means the right or top edges meet.
// For a view of 0 to 100 and content of -200 to 100, it is 200 / 200 = 1. Content that fits has no
// range and reports 0 or 1.
float ScrollRect::NormalizedPosition(int axis) const {
    Rect view, box;
    if (!Bounds(view, box)) return 0.0f;
    float cmin = axis == 0 ? box.x : box.y, csize = axis == 0 ? box.width : box.height;
    float vmin = axis == 0 ? view.x : view.y, vsize = axis == 0 ? view.width : view.height;
    if (csize <= vsize + 1e-4f) return vmin > cmin ? 1.0f : 0.0f;
    return (vmin - cmin) / (csize - vsize);
}

void ScrollRect::SetNormalizedPosition(int axis, float value) {
    RectTransform* c = content.get();
    Rect view, box;
    if (!c || !Bounds(view, box) || !std::isfinite(value)) return;
    float cmin = axis == 0 ? box.x : box.y, csize = axis == 0 ? box.width : box.height;
    float vmin = axis == 0 ? view.x : view.y, vsize = axis == 0 ? view.width : view.height;
    // NormalizedPosition solved for the content's lower edge: 0.5 with content of 300 in a view of
    // 100 from 0 gives -100. No clamping here; in Clamped mode LateUpdate pulls back a value
    // outside the limits.
    float desired = vmin - value * (csize - vsize);
    Vector2 d{0, 0};
    SetAxis(d, axis, desired - cmin);
    Vector2 pos = c->anchoredPosition + ViewToParent(d);
    c->anchoredPosition = pos;
    onValueChanged.Invoke({horizontalNormalizedPosition(), verticalNormalizedPosition()});
}

void ScrollRect::OnBeginDrag(const PointerEventData& e) {
    RectTransform* c = content.get();
    auto local = ContentParentLocal(e.position);
    if (!c || !local) return;
    dragging_ = true;
    pointerStart_ = *local;
    contentStart_ = c->anchoredPosition;
    prevPosition_ = contentStart_;
    velocity = {0, 0};
    Notify(gameObject(), &IScrollDragListener::OnScrollBeginDrag);
}

void ScrollRect::OnDrag(const PointerEventData& e) {
    if (!dragging_) return;
    auto local = ContentParentLocal(e.position);
    if (!local) return;
    Vector2 d = *local - pointerStart_;
    if (!horizontal) d.x = 0;
    if (!vertical) d.y = 0;
    // Worked out from the drag's start, not step by step. After pulling past an end, the pointer
    // must come back the same way before the content moves again.
    SetContentPosition(contentStart_ + d);
}

void ScrollRect::OnEndDrag(const PointerEventData&) {
    if (!dragging_) return;
    dragging_ = false;
    Notify(gameObject(), &IScrollDragListener::OnScrollEndDrag);
}

void ScrollRect::OnDisable() {
    // Cancels the drag, so OnDrag and OnEndDrag calls that still arrive do nothing.
    dragging_ = false;
    velocity = {0, 0};
}

void ScrollRect::Update() {
    RectTransform* c = content.get();
    if (!c) return;
    float dt = Time::unscaledDeltaTime;
    if (dt <= 0.0f) return;
    if (dragging_) {
        Vector2 now = c->anchoredPosition;
        Vector2 v = (now - prevPosition_) / dt;
        // Blends the velocity over about a tenth of a second, so one jerky frame does not decide
        // the glide: a frame of 0.02 s counts for 0.2, one of 0.1 s or more replaces the old
        // value.
        float k = Mathf::Clamp01(dt * 10.0f);
        velocity = velocity + (v - velocity) * k;
        prevPosition_ = now;
        return;
    }
    if (!inertia) {
        velocity = {0, 0};
        return;
    }
    if (velocity.sqrMagnitude() < 1.0f) {
        velocity = {0, 0};
        return;
    }
    // decelerationRate is the share of speed left after one second; raising it to dt makes the
    // slowdown independent of the frame rate.
    velocity = velocity * std::pow(Mathf::Clamp01(decelerationRate), dt);
    Vector2 target = c->anchoredPosition + velocity * dt;
    Vector2 fixedTarget = target;
    if (movementType == MovementType::Clamped) fixedTarget = target + ClampOffset(target);
    // Running into an end stops the glide along that axis.
    if (std::fabs(fixedTarget.x - target.x) > 1e-4f) velocity.x = 0;
    if (std::fabs(fixedTarget.y - target.y) > 1e-4f) velocity.y = 0;
    SetContentPosition(fixedTarget);
}

void ScrollRect::LateUpdate() {
    // Content that changed size may have left the limits.
    if (dragging_ || movementType != MovementType::Clamped || !content) return;
    Vector2 off = ClampOffset(content->anchoredPosition);
    if (off.sqrMagnitude() > 1e-8f) SetContentPosition(content->anchoredPosition);
}

// ---- PagedScroll -------------------------------------------------------------------------------

int PagedScroll::ClampPage(int page) const {
    // The inner max keeps the upper bound from falling below 0 when there are no pages.
    return std::clamp(page, 0, std::max(0, pageCount - 1));
}

float PagedScroll::PagePosition(int page) const {
    return firstPagePosition - ClampPage(page) * pageStep;
}

int PagedScroll::NearestPage(float position) const {
    if (pageStep == 0.0f) return 0;
    // With a first page at 0 and a step of 500, position -700 gives 1.4 and so page 1.
    return ClampPage(int(std::lround((firstPagePosition - position) / pageStep)));
}

float PagedScroll::contentPosition() const {
    ScrollRect* s = Scroll();
    if (!s || !s->content) return 0.0f;
    return horizontal ? s->content->anchoredPosition.x : s->content->anchoredPosition.y;
}

void PagedScroll::SetContentPositionAxis(float v) {
    ScrollRect* s = Scroll();
    if (!s || !s->content) return;
    Vector2 p = s->content->anchoredPosition;
    if (horizontal)
        p.x = v;
    else
        p.y = v;
    // Written directly, so no onValueChanged is sent and ScrollRect's clamping is not applied at
    // this point.
    s->content->anchoredPosition = p;
}

float PagedScroll::ViewSize() const {
    ScrollRect* s = Scroll();
    if (!s) return 0.0f;
    RectTransform* v = s->viewport.get() ? s->viewport.get() : GetComponent<RectTransform>();
    if (!v) return 0.0f;
    Vector2 size = v->size();
    return horizontal ? size.x : size.y;
}

void PagedScroll::GoToPage(int page) {
    // The current page changes at once; the content follows over the next Updates.
    currentPage_ = ClampPage(page);
    gliding_ = true;
    if (ScrollRect* s = Scroll()) s->StopMovement();
}

void PagedScroll::SetPageImmediately(int page) {
    currentPage_ = ClampPage(page);
    gliding_ = false;
    SetContentPositionAxis(PagePosition(currentPage_));
    if (ScrollRect* s = Scroll()) s->StopMovement();
}

void PagedScroll::Start() {
    // The pages do the settling; free gliding would fight them.
    if (ScrollRect* s = Scroll()) s->inertia = false;
    SetPageImmediately(startingPage);
}

void PagedScroll::OnScrollBeginDrag() {
    dragging_ = true;
    gliding_ = false;
    dragStartTime_ = Time::unscaledTime;
    dragStartPosition_ = contentPosition();
}

void PagedScroll::OnScrollEndDrag() {
    if (!dragging_) return;
    dragging_ = false;
    float held = Time::unscaledTime - dragStartTime_;
    float moved = contentPosition() - dragStartPosition_;
    int page;
    // A fast swipe is short in time, longer than fastSwipeDistance and shorter than the view.
    // Other drags settle on the page nearest to where the content was let go.
    if (held <= fastSwipeTime + 1e-5f && std::fabs(moved) > fastSwipeDistance &&
        std::fabs(moved) < ViewSize()) {
        // Content moving against the page step (towards lower x for a positive step) goes forward.
        bool forward = moved * pageStep < 0;
        // Counts from the page before the drag: with a step of 500, a quick move of -80 goes one
        // page on, though the nearest page is still the old one. GoToPage clamps at both ends.
        page = currentPage_ + (forward ? 1 : -1);
    } else {
        page = NearestPage(contentPosition());
    }
    GoToPage(page);
    // Sent after GoToPage so listeners get the clamped page, and also when the page stayed the
    // same.
    onPageChangedBySwipe.Invoke(currentPage_);
}

void PagedScroll::Update() {
    if (!gliding_ || dragging_) return;
    float target = PagePosition(currentPage_);
    float pos = contentPosition();
    // The cap of 1 stops a long frame from overshooting: a rate of 10 over 0.2 s would otherwise
    // move twice the distance.
    pos += (target - pos) * std::min(1.0f, decelerationRate * Time::unscaledDeltaTime);
    // Easing covers a fraction of the rest each frame and might never quite arrive, so the last
    // bit is jumped.
    if (std::fabs(target - pos) < snapDistance) {
        pos = target;
        gliding_ = false;
    }
    SetContentPositionAxis(pos);
}

}  // namespace rov
