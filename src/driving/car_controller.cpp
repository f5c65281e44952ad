/*
 * Runs the player's car from set-up to the end of the run. Set-up turns upgrade levels and the
 * character's luck into motor, fuel, tyre and suspension values. The control methods mostly set
 * pedal flags, which PhysicsStep turns into motor speed and torque, while FrameStep handles fuel,
 * air time, flips, boost, god mode and the display. Both wheels share one motor record, auxMotor,
 * in which a negative speed drives forwards. Once hasDied is set, FrameStep does nothing but the
 * end-of-run work, until Revive clears the flag.
 */
#include "driving/car_controller.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include <fmt/format.h>

#include "driving/audio_manager.h"
#include "driving/death_ui.h"
#include "driving/driver.h"
#include "driving/engine_sound_controller.h"
#include "driving/game_manager.h"
#include "driving/luck.h"
#include "driving/revmeter.h"
#include "online/run_services.h"
#include "platform/physics/physics_world.h"
#include "platform/render/particle_system.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/trail_renderer.h"
#include "platform/ui/animator.h"
#include "platform/ui/image.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "profile/level.h"
#include "profile/new_player.h"
#include "profile/records.h"
#include "profile/save_system.h"
#include "profile/selector_manager.h"
#include "profile/vehicle.h"

namespace rov {
namespace {

Animator* AnimatorOf(const std::string& objectName) {
    GameObject* go = GameObject::Find(objectName);
    return go ? go->GetComponent<Animator>() : nullptr;
}

void PlayState(const Ref<Animator>& a, const std::string& state) {
    if (a) a->Play(state);
}

void SetOptionsButton(bool interactable) {
    if (GameObject* go = GameObject::FindWithTag("OPTIONS"))
        if (auto* b = go->GetComponent<Button>()) b->interactable = interactable;
}

}  // namespace

// ---- set-up and tuning -----------------------------------------------------------------------

void CarController::Awake() {
    instance = this;
    ApplySkins();
}

void CarController::OnDestroy() {
    // Another car may have taken the place in the meantime, so only the registered one clears it.
    if (instance.get() == this) instance = nullptr;
}

void CarController::ApplySkins() {
    int s = 0;
    if (SelectorManager* sel = SelectorManager::instance.get()) {
        // Vehicle IDs count from 1 and the skin list from 0. An ID outside the list leaves s at 0,
        // the default skin.
        const int i = sel->vehicleID - 1;
        if (i >= 0 && i < static_cast<int>(sel->vehicleSkin.size()))
            s = sel->vehicleSkin[static_cast<size_t>(i)];
    }
    if (!skins.empty() && spriteRenderer) {
        // A skin index the vehicle does not have (stale preference) falls back to the default.
        const size_t k = s >= 0 && s < static_cast<int>(skins.size()) ? static_cast<size_t>(s) : 0;
        spriteRenderer->sprite = skins[k];
    }
    if (!wheelSkins.empty()) {
        // Wheels have one picture for the default skin and one shared by the other skins; a list
        // with a single entry uses that one throughout.
        const SpriteRef& w = wheelSkins[s != 0 && wheelSkins.size() > 1 ? 1 : 0];
        if (spriteRendererWheelFront) spriteRendererWheelFront->sprite = w;
        if (spriteRendererWheelRear) spriteRendererWheelRear->sprite = w;
    }
}

void CarController::Start() {
    // Box2D's frame follows the car, so a long run keeps stepping on small numbers.
    if (rb) PhysicsWorld::Get().SetOriginAnchor(rb.get());
    SetUp();
}

void CarController::SetUp() {
    speed0 = speed1 = 0.0f;
    okspeed0 = true;
    okspeed1 = false;
    lastGroundHeight = transform()->position().y;

    if (GameObject* go = GameObject::Find("DistanceTraveled")) score = go->GetComponent<Text>();
    if (GameObject* go = GameObject::Find("AirTimeValue")) air = go->GetComponent<Text>();
    if (GameObject* go = GameObject::Find("FuelImageSlider")) fuelSlider = go->GetComponent<Image>();
    GodModeUIAnimator = AnimatorOf("GodModeUI");
    GameUIAnimator = AnimatorOf("GameUI");
    FuelSliderUIAnimator = AnimatorOf("FuelImageSliderParent");
    CoinGemsAnimator = AnimatorOf("CoinsGemsContainer");
    if (GameObject* go = GameObject::Find("FlipValue")) {
        flipText = go->GetComponent<Text>();
        flipAnimator = go->GetComponent<Animator>();
    }

    // Clearing the driver makes the coroutine search again, so a second set-up does not keep an
    // old one.
    driver = nullptr;
    StartCoroutine(FindDriverAndAccel());

    auxMotor = JointMotor2D{0.0f, kMotorTorque};
    auxSuspension.dampingRatio = kSpringDamping;
    auxSuspension.angle = kSpringAxis;

    // Makes the distance start near zero wherever the car stands: a start at x = 12.7 gives an
    // offset of -12 and a first distance of 0.7.
    offset = -static_cast<int>(transform()->position().x);

    if (frontWheel) frontWheel->SetUseMotor(useFrontMotor);
    if (rearWheel) rearWheel->SetUseMotor(useRearMotor);

    if (GameObject* go = GameObject::Find("AudioManagerLevel"))
        audioManager = go->GetComponent<AudioManager>();
    if (engineSoundController) engineSoundController->PlayEngine();

    GetVehicleInfo();

    // The car counts as airborne until its first ground contact clears reallyInAir. Until then
    // PhysicsStep neither drives nor brakes the wheels.
    inAir = reallyInAir = true;

    if (shouldPop && popsParticle && exhaustTransform) {
        GameObject* pops = Instantiate(popsParticle.get(), exhaustTransform->position(),
                                       exhaustTransform->rotation(), exhaustTransform.get());
        pops->SetActive(true);
        popsReference = pops->GetComponent<ParticleSystem>();
    }
}

// Spreads each range over its upgrade steps, 36 for speed and 30 for fuel and suspension. A speed
// range of 2000 to 5600 gives 100 per step. If either end is zero the range counts as not set, and
// the increment keeps the value it had.
void CarController::DeriveIncrements() {
    if (MAXSPEED != 0 && MINSPEED != 0) INCREMENT_SPEED_CAP = (MAXSPEED - MINSPEED) / 36.0f;
    if (MAX_FUEL_CAP != 0 && MIN_FUEL_CAP != 0) INCREMENT_FUEL_CAP = (MAX_FUEL_CAP - MIN_FUEL_CAP) / 30.0f;
    if (MAX_SUSPENSION != 0 && MIN_SUSPENSION != 0)
        INCREMENT_SUSPENSION = (MAX_SUSPENSION - MIN_SUSPENSION) / 30.0f;
}

void CarController::GetVehicleInfo() {
    // Has to come first, because the three methods below multiply these increments by their step
    // counts.
    DeriveIncrements();
    Vehicle* v = GetComponent<Vehicle>();
    // A car without upgrade state drives as a new vehicle.
    VehicleData data = v ? VehicleData(*v) : VehicleData();
    GetEngineInfo(data);
    GetFuelInfo(data);
    GetGripInfo(data);
}

// Finds the luck of the chosen character, whose ID counts from 1; without a selector it is
// character 1. An empty result means that no luck value applies, and the callers then leave the
// upgrade steps unchanged.
std::optional<int> CarController::CurrentLuck() const {
    GameManager* gm = GameManager::instance.get();
    if (!gm) return std::nullopt;
    const int c = SelectorManager::instance ? SelectorManager::instance->characterID : 1;
    if (c < 1 || c > static_cast<int>(gm->luck.size())) return std::nullopt;
    return gm->luck[static_cast<size_t>(c - 1)];
}

void CarController::GetEngineInfo(const VehicleData& data) {
    // Six levels make a rank, so rank 2 with level 3 is 15 steps. With a MINSPEED of 2000 and 100
    // per step that gives a top speed of 3500 and a brake force of 280, before luck.
    int a = data.rankEngine * 6 + data.levelEngine;
    if (auto L = CurrentLuck()) {
        if (*L >= 50) {
            a += luck::Bonus(*L);
        } else {
            const int p = luck::Penalty(*L);
            // The penalty is taken only if something is left afterwards: 15 steps with a penalty
            // of 4 become 11, while 3 steps stay at 3.
            if (a > p) a -= p;
        }
    }
    motorSpeedMax = MINSPEED + INCREMENT_SPEED_CAP * static_cast<float>(a);
    if (a >= 26) {
        shouldTrail = true;
        // The limit is negative because forward motor speeds are; the trail shows at more than 80
        // percent of top speed.
        trailLimitSpeed = motorSpeedMax * -0.8f;
    }
    breakForce = motorSpeedMax * 0.08f;
}

void CarController::GetFuelInfo(const VehicleData& data) {
    // Taking off 6 makes rank 1 with level 0 the starting point: zero steps, so exactly
    // MIN_FUEL_CAP.
    const int steps = data.rankFuel * 6 + data.levelFuel - 6;
    fuelCapacityMax = fuelCapacityCurrent = MIN_FUEL_CAP + INCREMENT_FUEL_CAP * static_cast<float>(steps);
    if (auto L = CurrentLuck(); L && *L >= 76) fuelConsumption -= 0.05f;
}

void CarController::GetGripInfo(const VehicleData& data) {
    int a = data.rankGrip * 6 + data.levelGrip - 6;
    // Computed before luck changes the step count, so luck alters the suspension and the rotation
    // force but not the tyre friction. Zero steps give 0.3 and 36 steps give 0.8.
    const float tyreFriction = static_cast<float>(a) / 72.0f + 0.3f;
    ApplyTyreMaterial(tyreFriction, 0.0f);
    friction = tyreFriction;
    bounciness = 0.0f;
    if (auto L = CurrentLuck()) {
        if (*L >= 50) {
            a += luck::Bonus(*L);
        } else {
            // Unlucky drivers lose the steps once, and usually twice; the count may go negative.
            const int p = luck::Penalty(*L);
            // With a penalty of 3, 10 steps drop to 7 and then to 4; 5 steps drop to 2 and stay
            // there, as 2 is not above 3; 2 steps end at -1.
            a -= p;
            if (a > p) a -= p;
        }
    }
    auxSuspension.frequency = MIN_SUSPENSION + INCREMENT_SUSPENSION * static_cast<float>(a);
    auxSuspension.dampingRatio = kSpringDamping;
    auxSuspension.angle = kSpringAxis;
    if (frontWheel) frontWheel->SetSuspension(auxSuspension);
    if (rearWheel) rearWheel->SetSuspension(auxSuspension);
    // The second copy is the value ToggleGod puts back, since god mode sets the working one to
    // zero.
    currentMovingRotationForce = currentMovingRotationForceAUX =
        MAX_MOVING_ROTATION_FORCE - INCREMENT_MOVING_ROTATION_FORCE * static_cast<float>(a);
}

// Finds the wheels by object name and gives both the same material and the body's gravity scale.
// It runs at set-up and again when god mode ends, to replace the god-mode tyres; a wheel that is
// not found is passed over.
void CarController::ApplyTyreMaterial(float tyreFriction, float tyreBounciness) {
    auto material = PhysicsMaterial2D::Create(tyreFriction, tyreBounciness, "Tyre");
    const float gravity = rb ? rb->gravityScale() : 1.0f;
    for (const char* name : {"WheelRear", "WheelFront"}) {
        GameObject* go = GameObject::Find(name);
        Rigidbody2D* body = go ? go->GetComponent<Rigidbody2D>() : nullptr;
        if (!body) continue;
        body->SetGravityScale(gravity);
        body->SetSharedMaterial(material);
    }
}

// Waits in two stages, a frame at a time: first until a driver object exists, then until that
// driver reports an acceleration other than zero. Until then the pedals change the motor speed by
// nothing, unless a boost or god mode has added its own share.
Routine CarController::FindDriverAndAccel() {
    while (!driver) {
        driver = FindObjectOfType<Driver>();
        co_await NextFrame{};
    }
    while (acceleration == 0.0f) {
        CalculateAcceleration();
        co_await NextFrame{};
    }
}

void CarController::CalculateAcceleration() {
    if (driver) acceleration = driver->currentAcceleration;
}

// ---- helpers ---------------------------------------------------------------------------------

float CarController::FuelFill() const {
    // The displayed bar has priority over the tank values. FrameStep refreshes it, so the pedals
    // see the level as of the last refresh.
    if (fuelSlider) return fuelSlider->fillAmount;
    return fuelCapacityMax > 0 ? fuelCapacityCurrent / fuelCapacityMax : 0.0f;
}

void CarController::WriteMotor(WheelJoint2D* wheel) {
    if (wheel) wheel->SetMotor(auxMotor);
}

// Starts a glide of the engine pitch. The callers here pass 0 for reversing, 1 for neutral, 2 for
// normal driving and 3 when a boost or god mode begins while driving. The pedals ask for the
// running glide to be stopped first; boost and god mode do not.
void CarController::StartPitch(int kind, bool stopRunning) {
    if (stopRunning && enumerator) StopCoroutine(enumerator);
    if (!engineSoundController) return;
    // The glide runs on the sound component (it stops with it); the handle stays here.
    enumerator = engineSoundController->StartCoroutine(engineSoundController->ChangePitch(kind));
}

void CarController::PlaySound(const std::string& name) {
    if (audioManager) audioManager->Play(name);
}

void CarController::StopSound(const std::string& name) {
    if (audioManager) audioManager->Stop(name);
}

// ---- physics step ----------------------------------------------------------------------------

void CarController::PhysicsStep(float dt) {
    // The contact components set the two wheel flags; one wheel on the ground is enough not to be
    // in the air. The stricter reallyInAir is set after more than a second of air and cleared on
    // touch.
    inAir = inAirFront && inAirRear;
    if (isPaused) return;

    if (shouldDrive && !hasDied) {
        if (!reallyInAir) {
            // The shared target moves once per driven wheel, so with both driven the rear gets
            // the value one increment further than the front.
            for (WheelJoint2D* w :
                 {useFrontMotor ? frontWheel.get() : nullptr, useRearMotor ? rearWheel.get() : nullptr}) {
                if (!w) continue;
                // Driving lowers the speed towards -motorSpeedMax. Past that limit the same step
                // is added instead, so the speed hovers around it, and when a boost ends and the
                // limit shrinks by 2000 the car eases back rather than jumping.
                if (auxMotor.motorSpeed > -motorSpeedMax)
                    auxMotor.motorSpeed -= dt * acceleration;
                else
                    auxMotor.motorSpeed += dt * acceleration;
                w->SetUseMotor(true);
                WriteMotor(w);
            }
            if (rb) rb->AddTorque(currentMovingRotationForce);
        } else if (airTimeCurrent > 0.2f && rb) {
            // A fast spin against the wanted direction is mirrored at once, so the torque does not
            // have to wear it down first. Reversing in the air does the same with the signs
            // swapped.
            if (rb->angularVelocity() < -currentRotationForce) rb->SetAngularVelocity(-rb->angularVelocity());
            rb->AddTorque(currentRotationForce * 4.25f);
        }
    }

    if (shouldStop && !hasDied && !reallyInAir) {
        for (WheelJoint2D* w :
             {useFrontMotor ? frontWheel.get() : nullptr, useRearMotor ? rearWheel.get() : nullptr}) {
            if (!w) continue;
            if (auxMotor.motorSpeed != 0.0f) {
                // Backwards stops three times as fast as forwards.
                if (auxMotor.motorSpeed > 0)
                    auxMotor.motorSpeed -= 3.0f * breakForce * dt;
                else
                    auxMotor.motorSpeed += breakForce * dt;
                w->SetUseMotor(true);
                WriteMotor(w);
            }
            // Close to zero the speed snaps to 0 and the wheel is released. The band is 40 wide so
            // that a step cannot jump over it: with a brake force of 280 and a step of 0.02 s, the
            // larger change is 3 * 280 * 0.02 = 16.8. A second driven wheel then finds the speed
            // at 0 and is released in the same step.
            if (auxMotor.motorSpeed >= -20.0f && auxMotor.motorSpeed <= 20.0f) {
                auxMotor.motorSpeed = 0.0f;
                WriteMotor(w);
                w->SetUseMotor(false);
                shouldStop = false;
            }
        }
    }

    if (shouldReverse) {
        const float vx = rb ? rb->velocity().x : 0.0f;
        // Reverse power waits until the car moves forward at no more than 5 units/s and is on the
        // ground. Up to then the wheels stay as IsReversing left them, which is locked if it could
        // brake.
        if (!hasDied && vx <= 5.0f && !inAir && !reallyInAir) {
            for (WheelJoint2D* w :
                 {useFrontMotor ? frontWheel.get() : nullptr, useRearMotor ? rearWheel.get() : nullptr}) {
                if (!w) continue;
                if (auxMotor.motorSpeed < motorSpeedMax) {
                    auxMotor.motorSpeed += dt * acceleration;
                    w->SetUseMotor(true);
                    WriteMotor(w);
                }
            }
            if (anyWheelDriven()) StopSound("CarSkid");
        }
        if (!hasDied && inAir && airTimeCurrent > 0.1f) {
            // IsReversing may have locked the wheels at zero. Once the car is off the ground, the
            // speed it saved is put back so that they turn again.
            if (auxMotor.motorSpeed == 0.0f) {
                auxMotor.motorSpeed = helpMotorSpeed;
                if (useRearMotor) WriteMotor(rearWheel.get());
                if (useFrontMotor) WriteMotor(frontWheel.get());
            }
            StopSound("CarSkid");
            if (rb) {
                if (rb->angularVelocity() > currentRotationForce)
                    rb->SetAngularVelocity(-rb->angularVelocity());
                rb->AddTorque(currentRotationForce * -4.25f);
            }
        }
    }
}

// ---- frame step ------------------------------------------------------------------------------

void CarController::FrameStep(float dt) {
    inAir = inAirFront && inAirRear;
    // A dead car skips everything below, so fuel, air time and distance stay as they were at the
    // end of the run.
    if (hasDied) {
        EndOfRunHandling();
        return;
    }

    CountFlips();

    if (useFrontMotor && useRearMotor && frontWheel && rearWheel)
        motorSpeedCurrent = (frontWheel->motor().motorSpeed + rearWheel->motor().motorSpeed) / 2.0f;
    else if (useFrontMotor && frontWheel)
        motorSpeedCurrent = frontWheel->motor().motorSpeed;
    else if (useRearMotor && rearWheel)
        motorSpeedCurrent = rearWheel->motor().motorSpeed;

    if (shouldPop) {
        // Samples the speed alternately into speed0 and speed1, one per frame, and compares the
        // latest two. With 1000 followed by 1250 the difference is 250, enough for a pop if the
        // top speed is at least 4000. In the frame that refreshes speed0 the older value is
        // speed1, so there a drop of 200 counts.
        if (okspeed0) {
            speed0 = std::fabs(motorSpeedCurrent);
            okspeed0 = false;
            okspeed1 = true;
        } else if (okspeed1) {
            speed1 = std::fabs(motorSpeedCurrent);
            okspeed1 = false;
            okspeed0 = true;
        }
        motorSpeedDelta = speed1 - speed0;
        if (motorSpeedDelta >= 200.0f && motorSpeedMax >= 4000.0f) {
            motorSpeedDelta = 0.0f;
            if (popsReference) popsReference->Play();
            if (audioManager && audioManager->popsReady)
                audioManager->StartCoroutine(
                    audioManager->PlayPopsForSeconds("CarPop", Random::Range(0.35f, 0.7f)));
        }
    }

    if (trailRenderer)
        trailRenderer->emitting = (shouldTrail && motorSpeedCurrent < trailLimitSpeed) || isBoosting;

    if (!shouldStop && !shouldReverse && !shouldDrive && !reallyInAir && rb) {
        // Free-rolling wheels; the stored speed follows the car so a pedal picks up from it.
        const Vector2 v = rb->velocity();
        for (WheelJoint2D* w :
             {useFrontMotor ? frontWheel.get() : nullptr, useRearMotor ? rearWheel.get() : nullptr}) {
            if (!w) continue;
            // Keeps the shared speed in step with the rolling car: at 10 units/s to the right it
            // becomes -1700, a forward speed, so the next press of the gas starts there and not
            // from zero.
            auxMotor.motorSpeed = Mathf::Sign(v.x) * v.magnitude() * -170.0f;
            WriteMotor(w);
            w->SetUseMotor(false);
        }
    }

    UpdateAirTime(dt);

    distanceTraveled = transform()->position().x + static_cast<float>(offset);
    // The farthest point counts, so driving back does not lower the shown distance.
    if (distanceTraveled > maxDistance) maxDistance = distanceTraveled;
    if (score) {
        // Written only when the shown value changes: formatted on the stack, compared, kept.
        char buf[32];
        auto end =
            fmt::format_to_n(buf, sizeof buf, "{} m", static_cast<long long>(std::nearbyint(maxDistance)));
        // format_to_n reports the full length even if it had to cut the text, so the view is
        // limited to the buffer.
        std::string_view shown(buf, std::min(end.size, sizeof buf));
        if (score->text != shown) score->text.assign(shown);
    }

    if (!isGod) {
        // Either pedal burns the full rate; coasting costs 0.1 per second with a wheel on the
        // ground and 0.25 with both in the air. God mode burns nothing.
        if (shouldReverse || shouldDrive)
            fuelCapacityCurrent -= dt * fuelConsumption;
        else if (!inAir)
            fuelCapacityCurrent -= 0.1f * dt;
        else
            fuelCapacityCurrent -= 0.25f * dt;
        if (fuelSlider)
            fuelSlider->fillAmount = fuelCapacityMax > 0 ? fuelCapacityCurrent / fuelCapacityMax : 0.0f;
        // A running boost carries the car past an empty tank; the run then ends in the first frame
        // after the boost. Clearing shouldExplode marks this as an empty tank, so there is no fire
        // and no camera shake.
        if (fuelCapacityCurrent < 0.0f && !isBoosting) {
            hasDied = true;
            shouldExplode = false;
        }
    }

    if (isBoosting) {
        boostDuration -= dt;
        if (boostDuration <= 0.0f) {
            isBoosting = false;
            // Takes back exactly what IsBoost added. The amounts here and there must match, or
            // each boost would leave the car permanently changed.
            if (Revmeter::instance) Revmeter::instance->AUX_MAX_ANGLE += 20.0f;
            acceleration -= 500.0f;
            motorSpeedMax -= 2000.0f;
            if (shouldDrive) StartPitch(2, false);
        }
    }

    if (isGod) {
        NewPlayer* p = NewPlayer::instance.get();
        // God mode is paid for by the second. It ends when the balance is used up or the profile
        // is gone, and ToggleGod then restores the normal values.
        if (p) p->DebitGodMode(dt);
        if (!p || p->godMode <= 0.0f) {
            if (p) p->godMode = 0.0f;
            ToggleGod();
        }
    }

    if (rb) {
        // Runs after the physics step has added its torque or mirrored the spin, and holds the
        // result within the two limits.
        const float w = rb->angularVelocity();
        if (w > MAX_ANGULAR_VELOCITY)
            rb->SetAngularVelocity(MAX_ANGULAR_VELOCITY);
        else if (w < MAX_ANGULAR_VELOCITY_NEGATIVE)
            rb->SetAngularVelocity(MAX_ANGULAR_VELOCITY_NEGATIVE);
    }
}

std::string CarController::FormatDistanceHud(float value) {
    // Halves go to the even neighbour (the default rounding mode).
    return fmt::format("{} m", static_cast<long long>(std::nearbyint(value)));
}

std::string CarController::FormatCoins(long long value) {
    // Zero gives an empty text, not "0".
    if (value == 0) return {};
    // Grouped the way the device writes numbers, whatever language the game's texts are in.
    const std::string sep = Application::NumberGroupSeparator();
    std::string digits = std::to_string(value < 0 ? -value : value);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A separator goes in wherever the digits still to come are a multiple of three: 1234567
        // becomes 1,234,567 where the separator is a comma. The sign is added last, so it is not
        // counted as a digit.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += sep;
        out += digits[i];
    }
    return value < 0 ? "-" + out : out;
}

// ---- controls --------------------------------------------------------------------------------

void CarController::IsDriving() {
    shouldStop = false;
    if (FuelFill() <= 0.0f) return;
    // The glide starts only when the flag turns on, so repeated calls during one press do not
    // restart it.
    if (!shouldDrive) {
        StartPitch(2, true);
        shouldDrive = true;
    }
    if (anyWheelDriven()) StopSound("CarSkid");
}

void CarController::IsReversing() {
    shouldStop = false;
    if (FuelFill() <= 0.0f) return;
    if (anyWheelDriven() && !shouldReverse) {
        StartPitch(0, true);
        shouldReverse = true;
    }
    // Any forward speed is negative and so passes this test; only a car already reversing faster
    // than 100 is left alone. The saved speed is for PhysicsStep, in case the car lifts off with
    // its wheels locked.
    if (auxMotor.motorSpeed <= 100.0f && !inAir) {
        // Locks the wheels; reversing proper starts once the car has slowed to 5 units/s.
        helpMotorSpeed = auxMotor.motorSpeed;
        auxMotor.motorSpeed = 0.0f;
        for (WheelJoint2D* w :
             {useFrontMotor ? frontWheel.get() : nullptr, useRearMotor ? rearWheel.get() : nullptr}) {
            if (!w) continue;
            WriteMotor(w);
            w->SetUseMotor(true);
        }
        PlaySound("CarSkid");
    }
}

void CarController::IsNeutral() {
    // Does nothing while the gas is held or the car is already braking, so the pitch glide is not
    // restarted. Otherwise it only sets shouldStop, and PhysicsStep slows the wheels down.
    if (shouldDrive || shouldStop) return;
    StartPitch(1, true);
    shouldStop = true;
    if (anyWheelDriven()) StopSound("CarSkid");
}

void CarController::IsBoost() {
    NewPlayer* p = NewPlayer::instance.get();
    if (isBoosting || !p || p->boost <= 0) return;
    // A refused debit (tampered balance) gives no boost.
    if (!p->DebitBoost(1)) return;
    if (Revmeter::instance) Revmeter::instance->AUX_MAX_ANGLE -= 20.0f;
    // FrameStep counts these five seconds down and then reverses each of the changes made here.
    boostDuration = 5.0f;
    acceleration += 500.0f;
    isBoosting = true;
    motorSpeedMax += 2000.0f;
    if (shouldDrive) StartPitch(3, false);
    PlaySound("Boost");
}

void CarController::ToggleGod() {
    if (!isGod) {
        NewPlayer* p = NewPlayer::instance.get();
        // Written as a negated comparison so that a balance that is not a number is refused too.
        if (!p || !(p->godMode > 0.0f)) return;
        PlayState(GodModeUIAnimator, "GodModeUIAwake");
        PlayState(GameUIAnimator, "GameUIGodAwake");
        PlayState(FuelSliderUIAnimator, "GodModeAwake");
        PlayState(CoinGemsAnimator, "GodModeAwake");
        acceleration += 1000.0f;
        motorSpeedMax += 2000.0f;
        if (shouldDrive) StartPitch(3, false);
        // Driving in god mode puts no extra torque on the body; the saved copy brings it back
        // afterwards.
        currentMovingRotationForce = 0.0f;
        isGod = true;
        auto grip = PhysicsMaterial2D::Create(3.0f, 0.0f, "GodTyre");
        for (const char* name : {"WheelRear", "WheelFront"})
            if (GameObject* go = GameObject::Find(name))
                if (auto* body = go->GetComponent<Rigidbody2D>()) body->SetSharedMaterial(grip);
    } else {
        PlayState(GodModeUIAnimator, "GodModeUISleep");
        PlayState(GameUIAnimator, "GameUIGodSleep");
        PlayState(FuelSliderUIAnimator, "GodModeSleep");
        PlayState(CoinGemsAnimator, "GodModeSleep");
        acceleration -= 1000.0f;
        motorSpeedMax -= 2000.0f;
        if (shouldDrive) StartPitch(2, false);
        isGod = false;
        currentMovingRotationForce = currentMovingRotationForceAUX;
        // Uses the friction and bounciness that GetGripInfo stored, so the tyres return to the
        // values of the vehicle's upgrades.
        ApplyTyreMaterial(friction, bounciness);
    }
}

// Sets the flag at once but freezes the clock only after kPauseDelay. In between time still runs,
// while PhysicsStep already ignores the pedals.
void CarController::SetIsPaused(bool value) {
    SetLevelStats();
    isPaused = value;
    // One pending freeze at most; a resume cancels it by name before it can stop the clock.
    CancelInvoke(kPauseInvoke);
    if (value)
        Invoke([this] { PauseGame(); }, kPauseDelay, kPauseInvoke);
    else
        Time::timeScale = 1.0f;
}

void CarController::PauseGame() {
    Time::timeScale = 0.0f;
}

// ---- crash, end of run, revive ---------------------------------------------------------------

void CarController::OnCrashContact(const Collider2D& other) {
    if (!other.CompareTag("Ground")) return;
    if (hasDied) return;
    // In god mode a crash puts the car back upright and the run goes on.
    if (isGod) {
        ResetVehicle();
        return;
    }
    // Sets only the flag; the next FrameStep sees it and starts the end-of-run work.
    hasDied = true;
}

void CarController::EndOfRunHandling() {
    // FrameStep calls this on each frame after death, and hasSetStats lets the work through once.
    // A death during a pause is held back until the game resumes.
    if (hasSetStats || isPaused) return;
    hasSetStats = true;

    SetOptionsButton(false);

    if (shouldExplode && fireParticle && engineTransform) {
        // The emitter points up, where the smoke of a burning engine goes.
        GameObject* fire =
            Instantiate(fireParticle.get(), engineTransform->position(), 0.0f, engineTransform.get());
        fire->SetActive(true);
    }

    if (DeathUI* ui = DeathUI::instance.get()) {
        if (ui->textCoinsCollected) ui->textCoinsCollected->text = FormatCoins(coins);
        if (ui->textDistanceTravelled) ui->textDistanceTravelled->text = fmt::format("{:.2f}m", maxDistance);
        if (ui->textAirTime) ui->textAirTime->text = fmt::format("{:.2f}s", airTimeTotal);
        if (ui->reviveButton) {
            // The revive button is offered only when a rewarded ad is ready, since
            // GetCarController::Revive has nothing else to show.
            const bool ready = RunAds::current && RunAds::current->RewardedAdLoaded();
            ui->reviveButton->gameObject()->SetActive(ready);
        }
    }

    Invoke([this] { AwakeGameOverUI(); }, 0.69f, "AwakeGameOverUI");
    StartCoroutine(ScoresReportingSequence());
    PlaySound("DriverCrack");

    motorSpeedCurrent = 0.0f;
    auxMotor.motorSpeed = 0.0f;
    // Both pedals must be cleared before IsNeutral, which returns early while shouldDrive is set.
    shouldDrive = shouldReverse = false;
    IsNeutral();
    for (WheelJoint2D* w :
         {useFrontMotor ? frontWheel.get() : nullptr, useRearMotor ? rearWheel.get() : nullptr}) {
        if (!w) continue;
        // Speed zero with the motor switched on holds the wheels still, so the wreck does not roll
        // on.
        auxMotor = JointMotor2D{0.0f, kMotorTorque};
        WriteMotor(w);
        w->SetUseMotor(true);
    }

    const float x = transform()->position().x;
    // A car that ended left of the origin reports a distance of 0, not a negative one.
    if (driver) driver->SetDriverStats(x >= 0.0f ? x : 0.0f);
    SetLevelStats();
    // Saved last, after the driver and level statistics have been handed over.
    if (NewPlayer* p = NewPlayer::instance.get()) SaveSystem::Save(*p);
}

void CarController::AwakeGameOverUI() {
    if (DeathUI* ui = DeathUI::instance.get()) PlayState(ui->animator, "DeathUIAwake");
    if (Animator* a = AnimatorOf("GameUI")) a->Play("GameUIDeathAwake");
}

void CarController::SleepGameOverUI() {
    if (DeathUI* ui = DeathUI::instance.get()) PlayState(ui->animator, "DeathUISleep");
    if (Animator* a = AnimatorOf("GameUI")) a->Play("GameUIDeathSleep");
}

// Stops the car and lifts it upright above the spot where it is, for a revive and for a crash in
// god mode. The motors are set to zero but stay on, so the wheels do not spin when it lands.
void CarController::ResetVehicle() {
    motorSpeedCurrent = 0.0f;
    auxMotor.motorSpeed = 0.0f;
    if (useRearMotor && rearWheel) {
        WriteMotor(rearWheel.get());
        rearWheel->SetUseMotor(true);
    }
    if (useFrontMotor && frontWheel) {
        WriteMotor(frontWheel.get());
        frontWheel->SetUseMotor(true);
    }
    for (const Ref<Rigidbody2D>& body : rigidBodies) {
        if (!body) continue;
        // Each body has its own momentum, so each one listed is stopped; a wheel still moving
        // would pull the car along.
        body->SetVelocity({0, 0});
        body->SetAngularVelocity(0.0f);
        Vector3 p = transform()->position();
        transform()->SetPosition({p.x, p.y + 2.5f, p.z});
        transform()->SetRotation(0.0f);
    }
}

void CarController::Revive() {
    ResetVehicle();
    hasDied = false;
    // Without this the next death would find the work marked as done and show no game-over panel.
    hasSetStats = false;
    // The tank has to be refilled, or a car that ran dry would die again almost at once.
    fuelCapacityCurrent = fuelCapacityMax;
    if (GameObject* fire = GameObject::FindWithTag("FirePart")) fire->SetActive(false);
    SleepGameOverUI();
    SetOptionsButton(true);
}

// ---- air time and flips ----------------------------------------------------------------------

void CarController::UpdateAirTime(float dt) {
    if (inAir) {
        airTimeCurrent += dt;
        // Short hops up to a second do not count as a jump: reallyInAir stays as it was and the
        // air-time display stays hidden.
        if (airTimeCurrent > 1.0f) {
            StopSound("CarSkid");
            reallyInAir = true;
            airTimeTotal += dt * 0.1f;
        }
    }
    if (air) {
        Transform* parent = air->transform()->parent();
        GameObject* shown = parent ? parent->gameObject() : air->gameObject();
        if (airTimeCurrent > 1.0f) {
            shown->SetActive(true);
            // Shows the coins the jump is worth so far, at the rate of GiveAirTimeCoins: 1.5 s
            // reads +150.
            air->text = "+" + std::to_string(static_cast<long long>(std::nearbyint(airTimeCurrent * 100.0f)));
        } else {
            shown->SetActive(false);
        }
    }
}

void CarController::GiveAirTimeCoins(float value) {
    const float v = value * 100.0f;
    // Pays 100 coins per second, but only for more than one second: 1.5 s gives 150 and 0.9 s
    // nothing. Land passes zero on later contacts, which also ends here.
    if (!(v > 100.0f)) return;
    const int n = static_cast<int>(v);
    coins += n;
    if (NewPlayer* p = NewPlayer::instance.get()) p->CreditCoins(n);
}

void CarController::CountFlips() {
    // One wheel on the ground ends the series, so the next jump starts again at the lowest prize.
    if (!inAir) {
        frontFlips = backFlips = 0;
        return;
    }
    if (!rb) return;
    const float r = rb->rotation();
    int* counter = nullptr;
    if (r > 360.0f)
        counter = &frontFlips;
    else if (r < -360.0f)
        counter = &backFlips;
    else
        return;
    ++*counter;
    // The prize rises within one jump, separately for each direction: three turns the same way pay
    // 100 + 300 + 1000 = 1400 coins, while one each way pays 100 twice.
    flipCoins = *counter == 1 ? 100 : *counter == 2 ? 300 : 1000;
    coins += flipCoins;
    if (flipText) flipText->text = "+" + std::to_string(flipCoins);
    PlayState(flipAnimator, "FlipAwake");
    if (NewPlayer* p = NewPlayer::instance.get()) p->CreditCoins(flipCoins);
    // Keeps the sign: 370 becomes 10 and -725 becomes -5, so the next flip needs a full turn.
    rb->SetRotation(std::fmod(r, 360.0f));
}

// ---- the bridge ------------------------------------------------------------------------------

namespace {
// Looked up again on each call, so the buttons work with whichever car is current and do nothing
// when there is none.
CarController* Car() {
    return CarController::instance.get();
}
}  // namespace

void GetCarController::Drive() {
    if (auto* c = Car()) c->IsDriving();
}
void GetCarController::StopDrive() {
    if (auto* c = Car()) c->StopDriving();
}
void GetCarController::Reverse() {
    if (auto* c = Car()) c->IsReversing();
}
void GetCarController::StopReversing() {
    if (auto* c = Car()) c->StopReversing();
}
void GetCarController::Neutral() {
    if (auto* c = Car()) c->IsNeutral();
}
void GetCarController::Boost() {
    if (auto* c = Car()) c->IsBoost();
}
void GetCarController::ToggleGod() {
    if (auto* c = Car()) c->ToggleGod();
}
void GetCarController::Revive() {
    // Only shows the ad; the car is not revived in this method.
    if (RunAds::current) RunAds::current->ShowRewardedAd();
}
void GetCarController::PauseGame() {
    if (auto* c = Car()) c->SetIsPaused(true);
    // Comes after SetIsPaused, which runs SetLevelStats, so the save is made after that update.
    if (NewPlayer* p = NewPlayer::instance.get()) SaveSystem::Save(*p);
    if (RunAds::current && RunAds::current->AdsAllowed()) RunAds::current->RequestBannerAd();
}
void GetCarController::ResumeGame() {
    if (auto* c = Car()) c->SetIsPaused(false);
    // Counterpart of PauseGame: the banner requested for the pause is removed when play goes on.
    if (RunAds::current && RunAds::current->AdsAllowed()) RunAds::current->DestroyBannerAd();
}

}  // namespace rov
