/*
 * Carries the driver's record through a run and back into the saved profile, and turns parts of it
 * into car behaviour. Start loads the Character on the same object through GetData and SetValues,
 * then two routines wait for the engine sound and the rev counter, which may appear later. During
 * the run the driver's own colliders pass their contacts to the crash rule. SetDriverStats adds
 * the finished run to these fields, copies them into the selected character's catalogue record and
 * saves that. DriverHolderRotation works apart from this and only smooths the seat.
 */
#include "driving/driver.h"

#include <algorithm>
#include <cmath>

#include "driving/car_controller.h"
#include "driving/death_ui.h"
#include "driving/engine_sound_controller.h"
#include "driving/revmeter.h"
#include "platform/physics/physics.h"
#include "profile/catalogue.h"
#include "profile/character.h"
#include "profile/records.h"
#include "profile/save_system.h"
#include "profile/selector_manager.h"
#include "profile/variables_namespace.h"

namespace rov {

void Driver::Awake() {
    instance = this;
}

void Driver::OnDestroy() {
    // A driver destroyed after another has taken over must not clear the pointer to the current
    // one.
    if (instance.get() == this) instance = nullptr;
}

void Driver::Start() {
    GetData();
    StartCoroutine(GetAudioManager());
    StartCoroutine(SetRevmeter());
}

// An airTime of 24 out of 30 gives 20; 15 out of 30 would give 12.5 and is raised to 18. Without a
// positive maxAirTime the minimum applies.
float Driver::RotationForce() const {
    const float f = maxAirTime > 0.0f ? airTime / maxAirTime * VariablesNamespace::MAXROTATIONFORCE : 0.0f;
    return Mathf::Clamp(f, VariablesNamespace::MINROTATIONFORCE, VariablesNamespace::MAXROTATIONFORCE);
}

void Driver::GetData() {
    if (const Character* own = GetComponent<Character>()) {
        CharacterData data(*own);
        SetValues(&data);
    } else {
        SetValues(nullptr);
    }
    if (CarController* car = CarController::instance.get()) car->currentRotationForce = RotationForce();
}

// Null data keeps the current fields, but the acceleration is still recomputed, so it matches the
// level either way.
void Driver::SetValues(const CharacterData* data) {
    if (data) {
        level = data->level;
        xpCurrent = data->xpCurrent;
        xpMultiplier = data->xpMultiplier;
        kmTotal = data->kmTotal;
        kmMap = data->kmMap.vec();
        airTime = data->airTime;
    }
    currentAcceleration = std::min(
        maxAcceleration, baseAcceleration + static_cast<float>(level) * VariablesNamespace::ACCELERATIONADD);
}

Routine Driver::GetAudioManager() {
    EngineSoundController* esc = nullptr;
    while (!(esc = FindObjectOfType<EngineSoundController>())) co_await NextFrame{};
    if (maxAcceleration > 0.0f) esc->pitchDelta = currentAcceleration / maxAcceleration;
}

Routine Driver::SetRevmeter() {
    while (!Revmeter::instance) co_await NextFrame{};
    Revmeter::instance->SetAcceleration();
}

namespace {
// Only the driver's own colliders count, not whatever else shares the car's body.
bool OwnContact(const Collision2D& c, const GameObject* self) {
    return c.collider && c.otherCollider && c.otherCollider->gameObject() == self;
}
}  // namespace

void Driver::OnCollisionEnter2D(Collision2D& c) {
    if (OwnContact(c, gameObject())) ApplyCrashRule(*c.collider);
}

void Driver::OnCollisionStay2D(Collision2D& c) {
    if (OwnContact(c, gameObject())) ApplyCrashRule(*c.collider);
}

// Call it once per run, since each call adds the distance and the car's air time again.
void Driver::SetDriverStats(float distance) {
    const SelectorManager* sel = SelectorManager::instance.get();
    const int levelIndex = sel ? sel->levelID - 1 : 0;
    const int characterIndex = sel ? sel->characterID - 1 : 0;

    xpCurrent += distance;
    kmTotal += distance;
    if (levelIndex >= 0 && levelIndex < static_cast<int>(kmMap.size())) {
        kmMap[static_cast<size_t>(levelIndex)] += distance;
    } else {
        Log::Warning("driver {} has no distance slot for level {}; that distance is not counted", nickname,
                     levelIndex + 1);
    }
    // A damaged record without an experience step would level up forever: restart the steps.
    if (!(xpMultiplier > 0.0f)) {
        Log::Warning("driver {} had experience step {}; using 100", nickname, xpMultiplier);
        xpMultiplier = 100.0f;
    }
    // Each level doubles the next step: 350 experience with a step of 100 pays 100, then 200,
    // which leaves 50, two levels gained and a step of 400.
    while (xpCurrent >= xpMultiplier) {
        xpCurrent -= xpMultiplier;
        xpMultiplier *= 2.0f;
        level = static_cast<std::uint16_t>(level + 1);
    }
    const CarController* car = CarController::instance.get();
    airTime = std::min(maxAirTime, airTime + (car ? car->airTimeTotal : 0.0f));

    Character* record = CatalogueObjects::CharacterAt(characterIndex);
    if (!record) {
        Log::Error("no character object {} to record the run in", characterIndex + 1);
        return;
    }
    record->SetValues(*this);
    SaveSystem::Save(*record, characterIndex);
}

float DriverHolderRotation::Nlerp(float fromDegrees, float toDegrees, float t) {
    // Half-angle quaternions (w, z) about the z axis, taking the short way round.
    const float a = fromDegrees * Mathf::Deg2Rad * 0.5f, b = toDegrees * Mathf::Deg2Rad * 0.5f;
    const float aw = std::cos(a), az = std::sin(a);
    float bw = std::cos(b), bz = std::sin(b);
    // A quaternion and its negative are the same turn, so flipping one when the dot product is
    // negative blends along the shorter arc. Half way from 350 to 10 the result is 360, not 180.
    if (aw * bw + az * bz < 0.0f) {
        bw = -bw;
        bz = -bz;
    }
    const float w = aw + (bw - aw) * t, z = az + (bz - az) * t;
    const float len = std::sqrt(w * w + z * z);
    if (len < 1e-6f) return toDegrees;
    const float result = 2.0f * std::atan2(z / len, w / len) * Mathf::Rad2Deg;
    // Stay next to where the seat was, so the unwrapped world rotation never jumps by 360.
    return fromDegrees + Mathf::DeltaAngle(fromDegrees, result);
}

void DriverHolderRotation::Step(float dt) {
    if (!parentTransform) return;
    const float target = parentTransform->rotation();
    // Starting from the parent's rotation avoids a swing up from 0 on the first step.
    if (!hasLast_) {
        last_ = target;
        hasLast_ = true;
    }
    // At speed 19.5 a step of 0.02 s covers 0.39 of the gap; one of 0.1 s would give 1.95 and
    // overshoot without the cap.
    const float t = std::min(1.0f, smoothSpeed * dt);
    last_ = Nlerp(last_, target, t);
    transform()->SetRotation(last_);
}

}  // namespace rov
