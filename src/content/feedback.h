#pragma once
// Small pieces that make the game answer the player: counters that tick up with a "+N", the pop
// of a pickup, the boost flame and the garage's purchase celebration. None of them changes a
// rule; each only looks at what the game already did.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/core.h"

namespace rov {
class Text;
class SpriteRenderer;
class Animator;
class ParticleSystem;
class RectTransform;
}  // namespace rov

namespace rov::content {

// On a counter label: when the game writes a larger number, the label counts up to it over
// `seconds`, pulses, and a "+N" floats up beside it. Smaller numbers show at once.
class CountUpText : public Component {
    ROV_COMPONENT(CountUpText)
  public:
    Ref<Text> text;  // the Text on this object unless set
    float seconds = 0.45f;
    bool showPlus = true;

    void Awake() override;
    void LateUpdate() override;
    // Whole number in a counter text ("1 234", "1,234"); none for anything else.
    static std::optional<std::int64_t> ParseCount(const std::string& s);
    std::int64_t shownValue() const { return shown_; }

  private:
    void StartPlus(std::int64_t amount);
    std::string written_;
    bool have_ = false;
    std::int64_t from_ = 0, shown_ = 0, target_ = 0;
    float t_ = 0;
    Ref<Text> plus_;
    float plusT_ = -1;
};

// On a pickup's carrier: when the pickup plays one of its collect states a star burst pops at
// its place, grows and fades.
class PickupPop : public Component {
    ROV_COMPONENT(PickupPop)
  public:
    Ref<Animator> pickupAnimator;
    Ref<Transform> pickup;
    Ref<SpriteRenderer> burst;
    float seconds = 0.4f;

    void Update() override;

  private:
    bool fired_ = false;
    float t_ = -1;
};

// On the car: a flame out of the exhaust while a boost lasts, flickering, and the trail turned
// hot.
class BoostFlame : public Component {
    ROV_COMPONENT(BoostFlame)
  public:
    Ref<ParticleSystem> flame;
    Ref<SpriteRenderer> core;

    void Update() override;

  private:
    bool was_ = false;
    float t_ = 0;
};

// On the garage canvas: when a purchase or an upgrade takes coins or gems, a ring of confetti
// bursts from the middle of the screen with a short "sold" banner.
class PurchaseCelebration : public Component {
    ROV_COMPONENT(PurchaseCelebration)
  public:
    Ref<RectTransform> burst;  // inactive until a purchase
    float seconds = 0.9f;

    void Update() override;
    void Celebrate();

  private:
    bool have_ = false;
    std::int64_t coins_ = 0, gems_ = 0;
    float t_ = -1;
};

// Builders.
void AddCountUp(Text* counter);
// The star burst of a pickup carrier (made once per carrier template).
void AddPickupPop(GameObject* carrier, GameObject* pickup, Animator* pickupAnimator);
void AddBoostFlame(GameObject* car, Transform* exhaust);
PurchaseCelebration* AddPurchaseCelebration(Transform* canvas);

}  // namespace rov::content
