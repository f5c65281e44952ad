/*
 * Drives two dashboard needles once a frame. The rev needle keeps its own angle and moves it by a
 * speed times the frame time, while the speed needle is worked out afresh from the car's motor
 * speed. Neither moves until it is calibrated: the first needs SetAcceleration to run with a
 * Driver present, the second waits in a coroutine for the CarController.
 */
#include "driving/revmeter.h"

#include <cmath>
#include <string>

#include "driving/car_controller.h"
#include "driving/driver.h"
#include "look/palette.h"
#include "platform/ui/factory.h"

namespace rov {

void Revmeter::Awake() {
    instance = this;
    if (!needleTransform) needleTransform = transform()->Find("needleRev");
}

void Revmeter::OnDestroy() {
    // Another gauge may have registered since, and its entry must survive this one's removal.
    if (instance.get() == this) instance = nullptr;
}

void Revmeter::SetAcceleration() {
    Driver* d = Driver::instance.get();
    if (!d || d->maxAcceleration <= 0.0f) return;
    accelMax = d->maxAcceleration;
    const float q = d->currentAcceleration / d->maxAcceleration;
    // Angles fall as revs rise: q = 0.5 puts the limit at 178 - 38 = 140 degrees and the needle
    // speed at 43.5 degrees per second.
    AUX_MAX_ANGLE = ZERO_ACCEL_ANGLE - TOTAL_ANGLE_SIZE * q;
    accelMaxCurrent = q;
    accelDelta = 87.0f * q;
}

void Revmeter::HandlePlayerInput() {
    const CarController* car = CarController::instance.get();
    // Step only tests this for zero, so its size does not affect the needle's speed.
    accel = car && (car->shouldDrive || car->shouldReverse) ? accelMax : 0.0f;
}

void Revmeter::Update() {
    Step(Time::deltaTime);
}

void Revmeter::Step(float dt) {
    if (!Driver::instance || accelDelta == 0.0f) return;
    HandlePlayerInput();
    if (accel != 0.0f) {
        if (auxZ > AUX_MAX_ANGLE) {
            // Clamping lands exactly on the limit, so the next frame takes the kick-back branch.
            // At q = 1 and 0.02 s a frame the needle jumps back 5.22 degrees, then needs about
            // three frames of 1.74 to return.
            auxZ = std::max(auxZ - accelDelta * dt, AUX_MAX_ANGLE);
        } else {
            // At the limit the needle kicks back a little: the rev limiter.
            auxZ += 3.0f * accelDelta * dt;
        }
    } else if (auxZ < ZERO_ACCEL_ANGLE) {
        auxZ = std::min(auxZ + accelDelta * dt, ZERO_ACCEL_ANGLE);
    }
    if (needleTransform) needleTransform->SetRotation(auxZ);
}

void Speedometer::Awake() {
    if (!needleTransform) needleTransform = transform()->Find("needleSpeed");
}

void Speedometer::Start() {
    StartCoroutine(SetSpeedCreateLabels());
}

Routine Speedometer::SetSpeedCreateLabels() {
    while (!CarController::instance) co_await NextFrame{};
    // The 25 matches inv = 0.04, so dial and needle share one scale. MAXSPEED 3000 gives 160,
    // labelled 0, 40, 80, 120 and 160.
    speedMax = (CarController::instance->MAXSPEED + 1000.0f) / 25.0f;
    CreateLabels();
}

void Speedometer::CreateLabels() {
    if (!labelParent || speedMax <= 0.0f) return;
    // Five numbers along the dial, rounded to tens, from 0 to the calibrated top speed.
    for (int i = 0; i <= 4; ++i) {
        const float share = static_cast<float>(i) / 4.0f;
        const float value = std::round(speedMax * share / 10.0f) * 10.0f;
        const float angle = (ZERO_SPEED_ANGLE - TOTAL_ANGLE_SIZE * share) * Mathf::Deg2Rad;
        Vector2 at{std::cos(angle) * labelRadius, std::sin(angle) * labelRadius};
        Text* t = ui::MakeText(labelParent.get(), "SpeedLabel" + std::to_string(i),
                               std::to_string(static_cast<int>(value)), 22, look::kDialTick,
                               TextAnchor::MiddleCenter, ui::kCenter, at, {70, 30}, true);
        t->wrap = false;
    }
}

void Speedometer::HandlePlayerInput() {
    const CarController* car = CarController::instance.get();
    // The absolute value makes reversing read as positive speed. Without a car the last reading
    // stays.
    if (car) speed = std::fabs(car->motorSpeedCurrent * inv);
}

float Speedometer::GetSpeedRotation() const {
    // Linear from 207 degrees at rest to -26 at speedMax; half speed gives 90.5. Update returns
    // early while speedMax is 0, which keeps this division valid.
    return speed / speedMax * -TOTAL_ANGLE_SIZE + ZERO_SPEED_ANGLE;
}

void Speedometer::Update() {
    if (speedMax == 0.0f) return;
    HandlePlayerInput();
    if (needleTransform) needleTransform->SetRotation(GetSpeedRotation());
}

}  // namespace rov
