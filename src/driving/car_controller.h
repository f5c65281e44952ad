#pragma once
// The car the player drives: tuning from the vehicle's upgrades, the driver's luck and
// acceleration; the physics and frame steps; pedals, boost, god mode and pause; the end of a run
// and the revive; air time and flips. One per level scene, reachable through `instance`.
#include <optional>
#include <string>
#include <vector>

#include "driving/vehicle_catalog.h"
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
    // Units: metres, seconds, kilograms; angles and wheel motor speeds in degrees (the engine's
    // joint and body calls take degrees). A driving motor speed is negative: the wheels turn
    // clockwise to go right. The vehicle tuning is copied from its VehicleSpec by the vehicle
    // template (content/vehicles.cpp); until then it holds the one fallback (vehicle_fallback).
    std::vector<SpriteRef> skins;        ///< body sprite per skin index
    std::vector<SpriteRef> wheelSkins;   ///< wheel sprite per skin index (the vehicle's two drawings)
    Ref<SpriteRenderer> spriteRenderer;  ///< the body's
    Ref<SpriteRenderer> spriteRendererWheelFront, spriteRendererWheelRear;
    static inline Ref<CarController> instance;
    Ref<Transform> engineTransform;                ///< where the engine fire shows
    Ref<Transform> exhaustTransform;               ///< where the exhaust pops show
    Ref<TrailRenderer> trailRenderer;              ///< the speed trail
    bool isPaused = false;                         ///< the pause menu is up: no physics step
    float MAXSPEED = vehicle_fallback::kMaxSpeed;  ///< wheel motor speed with every engine upgrade, deg/s
    float MINSPEED = vehicle_fallback::kMinSpeed;  ///< wheel motor speed with no engine upgrade, deg/s
    float INCREMENT_SPEED_CAP = 0.0f;  ///< derived: motor speed per engine step, (MAX - MIN) / 36, deg/s
    bool hasDied = false;              ///< the run is over (crash or empty tank)
    bool shouldExplode = true;         ///< the run ended in a crash (false: out of fuel)
    bool hasSetStats = false;          ///< the run's results are recorded
    float motorSpeedMax = 0.0f;        ///< derived: this run's top motor speed (steps, luck, boost), deg/s
    float motorSpeedCurrent = 0.0f;    ///< the driven wheels' mean motor speed this frame, deg/s
    float motorSpeedDelta = 0.0f;      ///< rise of |motor speed| between two sampled frames, deg/s
    float helpMotorSpeed = 0.0f;       ///< motor speed put aside when the brake locks the wheels, deg/s
    Ref<Image> fuelSlider;             ///< the HUD fuel gauge
    float fuelCapacityCurrent = 0.0f;  ///< fuel left, fuel units
    float fuelCapacityMax = 0.0f;      ///< derived: this run's full tank, fuel units
    float fuelConsumption = vehicle_fallback::kFuelConsumption;  ///< burn with a pedal held, fuel units/s
    float MAX_FUEL_CAP = vehicle_fallback::kMaxFuelCap;          ///< tank with every fuel upgrade, fuel units
    float MIN_FUEL_CAP = vehicle_fallback::kMinFuelCap;          ///< tank with no fuel upgrade, fuel units
    float INCREMENT_FUEL_CAP = 0.0f;  ///< derived: tank per fuel step, (MAX - MIN) / 30, fuel units
    Ref<Transform> fuelTransform;     ///< the next fuel can ahead, for the HUD's distance
    bool useFrontMotor = true;        ///< the front wheel is driven
    bool useRearMotor = true;         ///< the rear wheel is driven
    bool shouldDrive = false;         ///< the gas pedal is held
    bool shouldStop = false;          ///< no pedal: the wheels brake to a stop
    bool shouldReverse = false;       ///< the brake pedal is held (brakes, then reverses)
    Ref<WheelJoint2D> frontWheel, rearWheel;
    Ref<Rigidbody2D> rb;  ///< the body
    Ref<Text> score;      ///< the HUD distance text
    Ref<Text> air;        ///< the HUD air-time text
    Ref<AudioManager> audioManager;
    Ref<EngineSoundController> engineSoundController;
    Ref<Driver> driver;
    Ref<Level> level;                                ///< the level record the run's distances go to
    float distanceTraveled = 0.0f;                   ///< x past the start, m
    float maxDistance = 0.0f;                        ///< the run's furthest distanceTraveled, m
    static constexpr float kMotorTorque = 10000.0f;  ///< the wheel motors' torque limit, N m
    static constexpr float kSpringDamping = 0.7f;    ///< the wheel springs' damping ratio
    static constexpr float kSpringAxis = 90.0f;      ///< the wheel springs' travel axis, degrees (up)
    JointMotor2D auxMotor{0.0f, kMotorTorque};  ///< written to the driven wheels: speed deg/s, torque N m
    JointSuspension2D auxSuspension{kSpringDamping, 0.0f, kSpringAxis};  ///< both wheels' spring
    int offset = 0;               ///< minus the start x, whole m (distanceTraveled = x + offset)
    float acceleration = 0.0f;    ///< motor speed gained per second on the gas (the driver's), deg/s^2
    float breakForce = 0.0f;      ///< derived: motor speed lost per second coasting, 0.08 x top, deg/s^2
    float airTimeCurrent = 0.0f;  ///< this jump's time off the ground, s
    float airTimeTotal = 0.0f;    ///< the run's time off the ground, s
    bool inAirFront = true, inAirRear = true;  ///< that wheel touches no ground
    bool inAir = true;                         ///< both wheels off the ground
    bool reallyInAir = true;                   ///< off the ground long enough to count as a jump
    float lastGroundHeight = 0.0f;             ///< the body's y when it last left the ground, m
    float currentRotationForce =
        0.0f;  ///< the driver's air control: torque 4.25 x this N m, spin limit deg/s
    float currentMovingRotationForce = 50.0f;    ///< derived: nose-up torque on the gas on the ground, N m
    float currentMovingRotationForceAUX = 0.0f;  ///< currentMovingRotationForce kept through god mode, N m
    static constexpr float MAX_MOVING_ROTATION_FORCE = 47.0f;  ///< nose-up torque with no grip upgrade, N m
    static constexpr float MIN_MOVING_ROTATION_FORCE = 20.0f;  ///< the least nose-up torque, N m
    static constexpr float INCREMENT_MOVING_ROTATION_FORCE =
        0.9f;                                              ///< nose-up torque less per grip step, N m
    static constexpr float MAX_ANGULAR_VELOCITY = 150.0f;  ///< body spin cap, deg/s
    static constexpr float MAX_ANGULAR_VELOCITY_NEGATIVE = -150.0f;  ///< body spin cap the other way, deg/s
    float MAX_SUSPENSION = vehicle_fallback::kMaxSuspension;  ///< spring frequency, every grip upgrade, Hz
    float MIN_SUSPENSION = vehicle_fallback::kMinSuspension;  ///< spring frequency, no grip upgrade, Hz
    float INCREMENT_SUSPENSION = 0.0f;  ///< derived: spring frequency per grip step, (MAX - MIN) / 30, Hz
    float friction = 0.0f;              ///< derived: tyre friction from the grip steps, 0.3 + steps / 72
    float bounciness = 0.15f;           ///< tyre restitution (0 once the grip is set)
    float boostDuration = 5.0f;         ///< boost time left, s
    bool isBoosting = false, isGod = false;
    int coins = 0;  ///< coins picked up this run
    Ref<Animator> GodModeUIAnimator, GameUIAnimator, FuelSliderUIAnimator, CoinGemsAnimator;
    Ref<GameObject> fireParticle;            ///< engine fire template
    bool shouldPop = true;                   ///< this vehicle pops at its exhaust
    Ref<GameObject> popsParticle;            ///< exhaust pops template
    Ref<ParticleSystem> popsReference;       ///< the pops made from it
    float speed0 = 0.0f, speed1 = 0.0f;      ///< |motor speed| sampled on alternate frames, deg/s
    bool okspeed0 = true, okspeed1 = false;  ///< which sample is taken next
    RoutineHandle enumerator;
    std::vector<Ref<Rigidbody2D>> rigidBodies;  ///< body and wheels, frozen at the end
    std::vector<Ref<Collider2D>> colliders;
    Ref<Text> flipText;
    Ref<Animator> flipAnimator;
    int frontFlips = 0, backFlips = 0;  ///< flips of this jump
    int flipCoins = 0;                  ///< the last flip's reward, coins
    bool shouldTrail = false;           ///< the engine is upgraded far enough for the speed trail
    float trailLimitSpeed = -6000.0f;   ///< derived: the trail shows below this motor speed, deg/s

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
