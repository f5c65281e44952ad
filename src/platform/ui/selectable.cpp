/*
 * Turns pointer events into presses, clicks and values for buttons, toggles and sliders, and shows
 * the result on their graphics. The base keeps a press count and an inside flag, and each layout
 * derives the tint from these and from whether the control is interactable. An override of a press
 * or layout method must still call the base one, or count and tint stop following the pointer.
 * Change events go out after the new state is stored, so listeners read current values.
 */
#include "platform/ui/selectable.h"

#include <cmath>

namespace rov {

// ---- Selectable --------------------------------------------------------------------------------

bool Selectable::IsInteractable() const {
    return interactable && enabled() && ui::GroupsAllowInteraction(gameObject());
}

Graphic* Selectable::ResolveTarget() const {
    if (Graphic* g = targetGraphic.get()) return g;
    return GetComponent<Graphic>();
}

void Selectable::OnPointerDown(const PointerEventData&) {
    ++pressCount_;
    pointerInside_ = true;
}

void Selectable::OnPointerUp(const PointerEventData&) {
    // OnDisable zeroes the count while fingers may still be down, so a late release must not take
    // it to -1, where the next press would only bring it back to 0.
    if (pressCount_ > 0) --pressCount_;
}

void Selectable::OnDisable() {
    pressCount_ = 0;
    pointerInside_ = false;
    if (transition == Transition::ColorTint)
        if (Graphic* g = ResolveTarget()) g->tint = Color::white();
}

// Disabled wins over pressed, so a held control that stops being interactable shows disabledColor.
// A finger that slides off gives normalColor, though isHeld() stays true.
void Selectable::OnCanvasLayout() {
    if (transition != Transition::ColorTint) return;
    Graphic* g = ResolveTarget();
    if (!g) return;
    if (!IsInteractable())
        g->tint = colors.disabledColor;
    else if (isPressed())
        g->tint = colors.pressedColor;
    else
        g->tint = colors.normalColor;
}

// ---- Button ------------------------------------------------------------------------------------

void Button::OnPointerDown(const PointerEventData& e) {
    // Read before the base call raises the count: with two fingers the first sees 0 and invokes,
    // the second sees 1 and does not.
    bool first = pressCount_ == 0;
    Selectable::OnPointerDown(e);
    if (first) onPointerDown.Invoke();
}

// IsInteractable is not asked here, so a release arriving after the button was switched off still
// reaches listeners that saw the press.
void Button::OnPointerUp(const PointerEventData& e) {
    // The last finger (or a release after the button was switched off and forgot its presses).
    bool last = pressCount_ <= 1;
    Selectable::OnPointerUp(e);
    if (last) onPointerUp.Invoke();
}

void Button::OnPointerClick(const PointerEventData&) {
    if (IsInteractable()) onClick.Invoke();
}

// ---- Toggle ------------------------------------------------------------------------------------

void Toggle::SetIsOn(bool value, bool notify) {
    if (isOn == value) return;
    isOn = value;
    if (notify) onValueChanged.Invoke(isOn);
}

void Toggle::OnPointerClick(const PointerEventData&) {
    if (IsInteractable()) SetIsOn(!isOn);
}

void Toggle::OnCanvasLayout() {
    Selectable::OnCanvasLayout();
    // Following isOn at layout also shows values written straight to the field.
    if (Graphic* g = graphic.get(); g && g->enabled() != isOn) g->SetEnabled(isOn);
}

// ---- Slider ------------------------------------------------------------------------------------

float Slider::ClampValue(float v) const {
    // The limits may be given in reverse, such as minValue 10 and maxValue 0. NaN and both
    // infinities become the lower limit.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (!std::isfinite(v)) v = lo;
    v = Mathf::Clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

float Slider::normalizedValue() const {
    if (maxValue == minValue) return 0.0f;
    // Reversed limits work too: from 10 to 0, a value of 4 gives (4 - 10) / (0 - 10) = 0.6.
    return Mathf::Clamp01((ClampValue(value) - minValue) / (maxValue - minValue));
}

void Slider::SetValue(float v, bool notify) {
    v = ClampValue(v);
    if (v == value) return;
    value = v;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(value);
}

void Slider::SetNormalizedValue(float n, bool notify) {
    // With whole numbers on a 0 to 10 range, 0.25 gives 2.5 and is stored as 3, so a drag notifies
    // only when it reaches another step.
    SetValue(Mathf::LerpUnclamped(minValue, maxValue, Mathf::Clamp01(n)), notify);
}

// Works through anchors alone: at 0.3 with RightToLeft the fill spans 0.7 to 1 and the handle sits
// at 0.7.
void Slider::UpdateVisuals() {
    float n = normalizedValue();
    bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    int axis = (direction == Direction::LeftToRight || direction == Direction::RightToLeft) ? 0 : 1;
    if (RectTransform* fill = fillRect.get()) {
        Vector2 mn{0, 0}, mx{1, 1};
        if (axis == 0) {
            if (reverse)
                mn.x = 1 - n;
            else
                mx.x = n;
        } else {
            if (reverse)
                mn.y = 1 - n;
            else
                mx.y = n;
        }
        fill->anchorMin = mn;
        fill->anchorMax = mx;
    }
    if (RectTransform* handle = handleRect.get()) {
        float at = reverse ? 1 - n : n;
        if (axis == 0) {
            handle->anchorMin = {at, 0};
            handle->anchorMax = {at, 1};
        } else {
            handle->anchorMin = {0, at};
            handle->anchorMax = {1, at};
        }
    }
}

void Slider::OnCanvasLayout() {
    Selectable::OnCanvasLayout();
    value = ClampValue(value);
    UpdateVisuals();
}

void Slider::SetFromPointer(Vector2 screenPx) {
    // The fill's parent is the track the value runs along; else the slider itself.
    RectTransform* track = nullptr;
    if (RectTransform* fill = fillRect.get(); fill && fill->transform()->parent())
        track = fill->transform()->parent()->gameObject()->GetComponent<RectTransform>();
    if (!track) track = GetComponent<RectTransform>();
    if (!track) return;
    auto local = track->ScreenToLocal(screenPx);
    if (!local) return;
    Rect r = track->rect();
    bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
    // A rectangle starting at x -50 and 200 wide puts local x 0 at 0.25, or 0.75 for RightToLeft.
    // A track without size counts as 0, and positions beyond its ends are clamped by
    // SetNormalizedValue.
    float n = horizontal ? (r.width > 0 ? (local->x - r.x) / r.width : 0)
                         : (r.height > 0 ? (local->y - r.y) / r.height : 0);
    if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) n = 1 - n;
    SetNormalizedValue(n);
}

void Slider::OnPointerDown(const PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::OnDrag(const PointerEventData& e) {
    if (IsInteractable()) SetFromPointer(e.position);
}

}  // namespace rov
