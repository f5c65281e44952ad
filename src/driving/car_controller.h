#pragma once
// The car the player drives: tuning from the vehicle's upgrades, the driver's luck and
// acceleration; the physics and frame steps; pedals, boost, god mode and pause; the end of a run
// and the revive; air time and flips. One per level scene, reachable through `instance`.
#include <optional>
#include <string>
#include <vector>

#include "platform/core/core.h"
#include "platform/physics/physics.h"
#include "platform/render/graphics.h"

namespace rov {

class Animator;
class AudioManager;
class Driver;
class EngineSoundController;
class Level;
class ParticleSystem;
class SpriteRenderer;
class Text;
class TrailRenderer;
class VehicleData;
class Image;

class CarController : public Component {
    ROV_COMPONENT(CarController)
  public:
    std::vector<SpriteRef> skins;
    std::vector<SpriteRef> wheelSkins;
    Ref<SpriteRenderer> spriteRenderer;
    Ref<SpriteRenderer> spriteRendererWheelFront, spriteRendererWheelRear;
    static inline Ref<CarController> instance;
    Ref<Transform> engineTransform;
    Ref<Transform> exhaustTransform;
    Ref<TrailRenderer> trailRenderer;
    bool isPaused = false;
    float MAXSPEED = 0.0f, MINSPEED = 0.0f;
    float INCREMENT_SPEED_CAP = 0.0f;
    bool hasDied = false;
    bool shouldExplode = true;
    bool hasSetStats = false;
    float motorSpeedMax = 0.0f;
    float motorSpeedCurrent = 0.0f;
    float motorSpeedDelta = 0.0f;
    float helpMotorSpeed = 0.0f;
    Ref<Image> fuelSlider;
    float fuelCapacityCurrent = 0.0f, fuelCapacityMax = 0.0f;
    float fuelConsumption = 1.0f;
    float MAX_FUEL_CAP = 0.0f, MIN_FUEL_CAP = 0.0f;
    float INCREMENT_FUEL_CAP = 0.0f;
    Ref<Transform> fuelTransform;
    bool useFrontMotor = true, useRearMotor = true;
    bool shouldDrive = false, shouldStop = false, shouldReverse = false;
    Ref<WheelJoint2D> frontWheel, rearWheel;
    Ref<Rigidbody2D> rb;
    Ref<Text> score;
    Ref<Text> air;
    Ref<AudioManager> audioManager;
    Ref<EngineSoundController> engineSoundController;
    Ref<Driver> driver;
    Ref<Level> level;
    float distanceTraveled = 0.0f, maxDistance = 0.0f;
    JointMotor2D auxMotor{0.0f, 10000.0f};
    JointSuspension2D auxSuspension{0.7f, 0.0f, 90.0f};
    int offset = 0;
    float acceleration = 0.0f;
    float breakForce = 0.0f;
    float airTimeCurrent = 0.0f, airTimeTotal = 0.0f;
    bool inAirFront = true, inAirRear = true, inAir = true, reallyInAir = true;
    float lastGroundHeight = 0.0f;
    float currentRotationForce = 0.0f;
    float currentMovingRotationForce = 50.0f;
    float currentMovingRotationForceAUX = 0.0f;
    static constexpr float MAX_MOVING_ROTATION_FORCE = 47.0f;
    static constexpr float MIN_MOVING_ROTATION_FORCE = 20.0f;
    static constexpr float INCREMENT_MOVING_ROTATION_FORCE = 0.9f;
    static constexpr float MAX_ANGULAR_VELOCITY = 150.0f;
    static constexpr float MAX_ANGULAR_VELOCITY_NEGATIVE = -150.0f;
    float MAX_SUSPENSION = 0.0f, MIN_SUSPENSION = 0.0f;
    float INCREMENT_SUSPENSION = 0.0f;
    float friction = 0.0f, bounciness = 0.15f;
    float boostDuration = 5.0f;
    bool isBoosting = false, isGod = false;
    int coins = 0;
    Ref<Animator> GodModeUIAnimator, GameUIAnimator, FuelSliderUIAnimator, CoinGemsAnimator;
    Ref<GameObject> fireParticle;
    bool shouldPop = true;
    Ref<GameObject> popsParticle;
    Ref<ParticleSystem> popsReference;
    float speed0 = 0.0f, speed1 = 0.0f;
    bool okspeed0 = true, okspeed1 = false;
    RoutineHandle enumerator;
    std::vector<Ref<Rigidbody2D>> rigidBodies;
    std::vector<Ref<Collider2D>> colliders;
    Ref<Text> flipText;
    Ref<Animator> flipAnimator;
    int frontFlips = 0, backFlips = 0, flipCoins = 0;
    bool shouldTrail = false;
    float trailLimitSpeed = -6000.0f;

    // Name of the delayed freeze that pausing schedules; resuming cancels it by this name.
    static constexpr const char* kPauseInvoke = "PauseGame";
    static constexpr float kPauseDelay = 0.55f;

    // ---- engine hooks ----------------------------------------------------------------------
    void Awake() override;
    void Start() override;
    void FixedUpdate() override { PhysicsStep(Time::deltaTime); }
    void Update() override { FrameStep(Time::deltaTime); }
    void OnDestroy() override;

    // ---- set-up and tuning -----------------------------------------------------------------
    void ApplySkins();
    void SetUp();
    void DeriveIncrements();
    void GetVehicleInfo();
    void GetEngineInfo(const VehicleData& data);
    void GetFuelInfo(const VehicleData& data);
    void GetGripInfo(const VehicleData& data);
    Routine FindDriverAndAccel();
    void CalculateAcceleration();
    // The selected character's luck, or none without a game manager (no adjustment then).
    std::optional<int> CurrentLuck() const;

    // ---- driving loop ----------------------------------------------------------------------
    void PhysicsStep(float dt);
    void FrameStep(float dt);
    void CountFlips();
    void UpdateAirTime(float dt);

    // ---- controls --------------------------------------------------------------------------
    void IsDriving();
    void StopDriving() { shouldDrive = false; }
    void IsReversing();
    void StopReversing() { shouldReverse = false; }
    void IsNeutral();
    void IsBoost();
    void ToggleGod();
    void SetIsPaused(bool value);
    void PauseGame();

    // ---- crash, end of run, revive ---------------------------------------------------------
    // The shared rule of the head and cabin checkers and the driver: ground contact ends the
    // run, or in god mode rights the car.
    void OnCrashContact(const Collider2D& other);
    void EndOfRunHandling();
    void ResetVehicle();
    void Revive();
    void AwakeGameOverUI();
    void SleepGameOverUI();

    // ---- air time and results --------------------------------------------------------------
    void GiveAirTimeCoins(float value);
    void SetLevelStats();
    Routine ScoresReportingSequence();
    Routine ReportMaxDistanceToRealtimeDatabase(int maxDistance);
    Routine ReportAllCoinsToRealtimeDatabase();
    Routine ReportOctCoinsToRealtimeDatabase();

    // ---- helpers ---------------------------------------------------------------------------
    bool anyWheelDriven() const { return useFrontMotor || useRearMotor; }
    // The fuel gauge's fill, or the tank ratio when the HUD has no gauge.
    float FuelFill() const;
    // Writes `auxMotor` to a wheel joint.
    void WriteMotor(WheelJoint2D* wheel);
    // Stops the running engine-pitch glide (when `stopRunning`) and starts one for `kind`.
    void StartPitch(int kind, bool stopRunning);
    void PlaySound(const std::string& name);
    void StopSound(const std::string& name);
    // The new tyre material on the wheel bodies named "WheelRear" and "WheelFront".
    void ApplyTyreMaterial(float friction, float bounciness);

    // Texts of the death panel and the HUD.
    static std::string FormatCoins(long long coins);
    static std::string FormatDistanceHud(float maxDistance);
};

// The bridge the HUD's buttons call; it forwards to the car of the scene.
class GetCarController : public Component {
    ROV_COMPONENT(GetCarController)
  public:
    void Drive();
    void StopDrive();
    void Reverse();
    void StopReversing();
    void Neutral();
    void Boost();
    void ToggleGod();
    void Revive();
    void PauseGame();
    void ResumeGame();
};

}  // namespace rov
