#pragma once
// The driver character seated in the car: its level sets the car's throttle response, its
// accumulated air time the car's rotation force in the air, and its head ends the run when it
// touches the ground. The seat that smooths its rotation is DriverHolderRotation.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/core.h"

namespace rov {

class Collider2D;
class CharacterData;

class Driver : public Component {
    ROV_COMPONENT(Driver)
  public:
    static inline Ref<Driver> instance;
    std::string nickname;
    float baseAcceleration = 600.0f;
    float maxAcceleration = 1000.0f;
    float currentAcceleration = 0.0f;
    std::uint16_t level = 1;
    float xpCurrent = 0.0f;
    float xpMultiplier = 100.0f;
    float kmTotal = 0.0f;
    std::vector<float> kmMap = std::vector<float>(4, 0.0f);
    float airTime = 0.0f;
    float maxAirTime = 30.0f;
    Ref<Collider2D> headCollider2D;

    void Awake() override;
    // First enable: the record, the car's air rotation force, then the engine sound's and the
    // rev counter's calibration.
    void Start() override;
    void OnDestroy() override;
    void OnCollisionEnter2D(Collision2D& c) override;
    void OnCollisionStay2D(Collision2D& c) override;

    // From the Character on this object (when there is one), then the car's air rotation force.
    void GetData();
    // Copies the record (when given), then recomputes the throttle response.
    void SetValues(const CharacterData* data);
    // Records a finished run of `distance` units: experience with level-ups, distances, air time
    // (capped), copied into the selected character's long-lived record, which is saved.
    void SetDriverStats(float distance);
    // The air rotation force for an accumulated air time: 25 at the cap, never below 18.
    float RotationForce() const;

  private:
    Routine GetAudioManager();
    Routine SetRevmeter();
};

// The seat: follows its parent's rotation a little late, so the driver sways with the car.
class DriverHolderRotation : public Component {
    ROV_COMPONENT(DriverHolderRotation)
  public:
    Ref<Transform> parentTransform;
    float smoothSpeed = 19.5f;

    void Update() override { Step(Time::deltaTime); }
    void Step(float dt);
    // Normalised interpolation of two rotations (as unit quaternions about z), in degrees.
    static float Nlerp(float fromDegrees, float toDegrees, float t);

  private:
    // The seat's own world rotation of the last frame: a seat parented to the car would otherwise
    // turn with it at once and never lag.
    float last_ = 0.0f;
    bool hasLast_ = false;
};

}  // namespace rov
