#pragma once
// Controls the pointer acts on: Button, Toggle and Slider, sharing the Selectable base
// (interactable flag and state colours on a target graphic).
#include "platform/ui/canvas.h"
#include "platform/ui/pointer.h"

namespace rov {

struct ColorBlock {
    Color normalColor = Color::white();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
};

class Selectable : public Component, public IPointerHandler, public CanvasLayoutHook {
  public:
    enum class Transition { None, ColorTint };

    bool interactable = true;
    // The graphic that shows the state; the Graphic on this object when unset.
    Ref<Graphic> targetGraphic;
    Transition transition = Transition::ColorTint;
    ColorBlock colors;

    // Own flag, enabled, and every CanvasGroup above allows interaction.
    bool IsInteractable() const;
    bool isPressed() const { return pressCount_ > 0 && pointerInside_; }
    bool isHeld() const { return pressCount_ > 0; }

    bool AcceptsPointer() const override { return IsInteractable(); }
    void OnPointerDown(const PointerEventData&) override;
    void OnPointerUp(const PointerEventData&) override;
    void OnPointerEnter(const PointerEventData&) override { pointerInside_ = true; }
    void OnPointerExit(const PointerEventData&) override { pointerInside_ = false; }
    void OnCanvasLayout() override;
    void OnDisable() override;

  protected:
    Graphic* ResolveTarget() const;
    int pressCount_ = 0;
    bool pointerInside_ = false;
};

class Button : public Selectable {
    ROV_COMPONENT(Button)
  public:
    // Tap: press and release on this button.
    UIEvent<> onClick;
    // Held controls (pedals) listen to these instead. With several fingers on the button, down
    // comes with the first and up with the last to let go: one finger lifting does not release a
    // pedal another finger still holds.
    UIEvent<> onPointerDown;
    UIEvent<> onPointerUp;

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnPointerClick(const PointerEventData& e) override;
};

class Toggle : public Selectable {
    ROV_COMPONENT(Toggle)
  public:
    bool isOn = true;
    // Shown while on (a check mark).
    Ref<Graphic> graphic;
    UIEvent<bool> onValueChanged;

    void SetIsOn(bool value, bool notify = true);
    void OnPointerClick(const PointerEventData& e) override;
    void OnCanvasLayout() override;
};

class Slider : public Selectable, public IDragHandler {
    ROV_COMPONENT(Slider)
  public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    // Plain field so code may write it; kept inside the range when the canvas lays out.
    float value = 0.0f;
    Direction direction = Direction::LeftToRight;
    // Stretched to the value's share of its parent (the fill area).
    Ref<RectTransform> fillRect;
    // Moved to the value's position along its parent.
    Ref<RectTransform> handleRect;
    UIEvent<float> onValueChanged;

    float normalizedValue() const;
    // Clamps (and rounds for whole numbers); notifies when the value changes.
    void SetValue(float v, bool notify = true);
    void SetNormalizedValue(float n, bool notify = true);
    void UpdateVisuals();

    void OnPointerDown(const PointerEventData& e) override;
    bool AcceptsDrag() const override { return IsInteractable(); }
    void OnDrag(const PointerEventData& e) override;
    void OnCanvasLayout() override;

  private:
    float ClampValue(float v) const;
    void SetFromPointer(Vector2 screenPx);
};

}  // namespace rov
