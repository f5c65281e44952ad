#pragma once
// The game-over panel and the checker on the car parts whose ground contact ends the run.
#include "platform/core/core.h"

namespace rov {

class Animator;
class Button;
class Text;
struct Collision2D;

class DeathUI : public Component {
    ROV_COMPONENT(DeathUI)
  public:
    static inline Ref<DeathUI> instance;
    Ref<Text> textCoinsCollected;
    Ref<Text> textDistanceTravelled;
    Ref<Text> textAirTime;
    Ref<Animator> animator;
    Ref<Button> reviveButton;

    void Awake() override { instance = this; }
};

// On the cabin or roof (and the head's place): touching the ground ends the run, or in god mode
// rights the car.
class DeadCollisionChecker : public Component {
    ROV_COMPONENT(DeadCollisionChecker)
  public:
    void OnCollisionEnter2D(Collision2D& c) override;
};

// The crash rule against the scene's car; does nothing without one.
void ApplyCrashRule(const Collider2D& other);

}  // namespace rov
