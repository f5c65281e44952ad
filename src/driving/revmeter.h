#pragma once
// The two HUD gauges. The rev counter's needle climbs towards a limit set by the driver's
// throttle response while a pedal is held and flutters there like a rev limiter; boost moves the
// limit 20 degrees further. The speedometer's needle follows the car's motor speed.
// Needle angles are world rotations in degrees (counter-clockwise, 0 pointing right).
#include "platform/core/core.h"

namespace rov {

class Revmeter : public Component {
    ROV_COMPONENT(Revmeter)
  public:
    static inline Ref<Revmeter> instance;
    static constexpr float MAX_ACCEL_ANGLE = 102.0f;
    static constexpr float ZERO_ACCEL_ANGLE = 178.0f;
    static constexpr float TOTAL_ANGLE_SIZE = 76.0f;
    float AUX_MAX_ANGLE = MAX_ACCEL_ANGLE;
    // The child "needleRev" unless set.
    Ref<Transform> needleTransform;
    float accel = 0.0f;
    float accelMax = 0.0f;
    float accelMaxCurrent = 0.0f;
    float accelDelta = 0.0f;
    float auxZ = ZERO_ACCEL_ANGLE;

    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    // Calibrates from the driver: limit 178 - 76 q and speed 87 q for q = current / max response.
    void SetAcceleration();
    void HandlePlayerInput();
    // One frame of needle motion of `dt` seconds (what Update does).
    void Step(float dt);
};

class Speedometer : public Component {
    ROV_COMPONENT(Speedometer)
  public:
    static constexpr float MAX_SPEED_ANGLE = -26.0f;
    static constexpr float ZERO_SPEED_ANGLE = 207.0f;
    static constexpr float TOTAL_ANGLE_SIZE = 233.0f;
    // The child "needleSpeed" unless set.
    Ref<Transform> needleTransform;
    float speed = 0.0f;
    float speedMax = 0.0f;
    float inv = 0.04f;
    // Where the dial's numbers go once calibrated (none: no numbers).
    Ref<Transform> labelParent;
    float labelRadius = 92.0f;

    void Awake() override;
    void Start() override;
    void Update() override;
    void HandlePlayerInput();
    float GetSpeedRotation() const;

  private:
    Routine SetSpeedCreateLabels();
    void CreateLabels();
};

}  // namespace rov
