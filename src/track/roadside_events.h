#pragma once
// Small comic scenes at the roadside, brought by placed carriers: each rolls once whether to
// appear, reacts once to the car's trigger collider (a sound plus an animation or a kick), and
// removes itself when the car is far past. None of them touches the car, the score or the profile.
#include <vector>

#include "platform/core/core.h"
#include "platform/physics/physics.h"

namespace rov {

class Animator;
class AudioManager;

namespace roadside {
constexpr int kHiddenUpTo = 32;            // rolls 1..32 hide the event
constexpr float kRemoveDistance = 100.0f;  // removed once the car is this far away
constexpr float kRemoveCheck = 0.5f;
constexpr float kFreezeDelay = 5.0f;
constexpr const char* kEventTag = "RandomEvent";
constexpr const char* kBenchName = "RandomBench";
// The kick a passing car gives: forward in its direction of travel and upward, by its speed.
Vector2 KickImpulse(Vector2 carVelocity);
}  // namespace roadside

// What the five share: the fired flag, the trigger, the sound player and the clean-up.
class RoadsideEvent : public Component {
  public:
    bool turned = false;
    Ref<BoxCollider2D> boxCollider;
    Ref<AudioManager> audioManager;

    RoadsideEvent() = default;
    RoadsideEvent(const RoadsideEvent& o)
        : Component(o), turned(o.turned), boxCollider(o.boxCollider), audioManager(o.audioManager) {}

    // The roll happens once per object, when it first starts (or when Begin ran before that).
    void Start() override {
        if (!rolled_) Begin(Random::Range(1, 101));
    }
    void OnTriggerEnter2D(Collider2D& other) override { React(other.gameObject()); }
    // The appearance roll r (1..100) and the look-ups.
    void Begin(int r);
    // The reaction to `other`; false when it does not match or the event has fired.
    bool React(GameObject* other);
    Routine DestroyObject();

  protected:
    // Bench and snowman stay switched off without their look-ups when hidden.
    virtual bool LooksUpWhenHidden() const { return true; }
    virtual bool Matches(const GameObject& other) const { return other.CompareTag(roadside::kEventTag); }
    virtual void Fire() = 0;
    virtual void AfterLookUps() {}
    void PlaySound(const char* name);

  private:
    bool rolled_ = false;  // not copied: a copy rolls for itself
};

class RandomAlienEvent : public RoadsideEvent {
    ROV_COMPONENT(RandomAlienEvent)
  public:
    Ref<Animator> animator;

  protected:
    void Fire() override;
};

class RandomCamelEvent : public RoadsideEvent {
    ROV_COMPONENT(RandomCamelEvent)
  public:
    Ref<Animator> animator;

  protected:
    void Fire() override;
};

class RandomFunnySpawn : public RoadsideEvent {
    ROV_COMPONENT(RandomFunnySpawn)
  public:
    Ref<Animator> animator;
    Ref<Component> spriteRendererInit, spriteRendererFinal;  // driven by the animation

  protected:
    void Fire() override;
};

class RandomFunnyBench : public RoadsideEvent {
    ROV_COMPONENT(RandomFunnyBench)
  public:
    Ref<Rigidbody2D> hat;  // kinematic until fired

    Routine FindCar();
    void StopRigidbodies();

  protected:
    bool LooksUpWhenHidden() const override { return false; }
    bool Matches(const GameObject& other) const override { return other.name == roadside::kBenchName; }
    void AfterLookUps() override { StartCoroutine(FindCar()); }
    void Fire() override;
};

class RandomSnowman : public RoadsideEvent {
    ROV_COMPONENT(RandomSnowman)
  public:
    std::vector<Ref<Rigidbody2D>> rigidbody2Ds;  // entry 1 is the part that is kicked
    std::vector<Ref<Collider2D>> colliders;

    Routine FindCar();
    void StopRigidbodies();

  protected:
    bool LooksUpWhenHidden() const override { return false; }
    bool Matches(const GameObject& other) const override { return other.name == roadside::kBenchName; }
    void AfterLookUps() override { StartCoroutine(FindCar()); }
    void Fire() override;
};

}  // namespace rov
