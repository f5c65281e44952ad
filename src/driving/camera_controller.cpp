/*
 * Moves the things that accompany the car: the camera, the background layers and the trailing
 * edge. The camera zooms in Update and follows in LateUpdate, where the kick and shake are added
 * to the final position only. The background scrolls in the physics step, from the car's velocity
 * and not from the camera. The trailing edge is driven by coroutines that start once a car exists
 * and can end the run by setting its hasDied flag.
 */
#include "driving/camera_controller.h"

#include <algorithm>

#include <cmath>

#include "driving/car_controller.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/services/services.h"
#include "platform/ui/canvas.h"

namespace rov {

// ---- camera ----------------------------------------------------------------------------------

void CameraController::Awake() {
    if (!thisCamera) thisCamera = GetComponent<Camera>();
}

// Heights under 6 keep the least size; from there on 7 is added, up to the cap. A height of 10
// gives 17, and 40 gives 47, cut to 45. The step from 6 to 13 at the threshold is smoothed by the
// Lerp in ZoomInOut.
float CameraController::WantedSize(float height) {
    const float wanted = height < MINCAMERASIZE ? MINCAMERASIZE : height + 7.0f;
    return std::min(wanted, MAXCAMERASIZE);
}

void CameraController::Update() {
    if (!target) {
        if (CarController* car = CarController::instance.get()) target = car->transform();
        return;
    }
    ZoomInOut();
}

void CameraController::ZoomInOut() {
    const CarController* car = CarController::instance.get();
    if (!car || !thisCamera) return;
    const float h = std::fabs(car->transform()->position().y - car->lastGroundHeight);
    thisCamera->orthographicSize = Mathf::Lerp(thisCamera->orthographicSize, WantedSize(h), Time::deltaTime);
}

void CameraController::UpdateLead(float dt) {
    const CarController* car = CarController::instance.get();
    if (!car) return;
    // Better engines lead faster. With motorSpeedMax equal to MAXSPEED, k is 3 and the lead grows
    // by 0.2 * 3 = 0.6 m per second, so 0 to 3 m takes five seconds; reversing moves it at 0.45 m
    // per second. A MAXSPEED of zero gives k = 0, which avoids the division and holds the lead
    // still while a pedal is down.
    const float k = car->MAXSPEED > 0.0f ? Mathf::Clamp(car->motorSpeedMax / car->MAXSPEED * maxXOffset,
                                                        minXOffset, maxXOffset)
                                         : 0.0f;
    if (car->shouldDrive) {
        offset.x = std::min(offset.x + dt * smoothSpeed * k, maxXOffset);
    } else if (car->shouldReverse) {
        offset.x = std::max(offset.x + dt * smoothSpeed * k * -0.75f, minXOffset);
    } else {
        // Back towards the middle; never past it, so a long frame cannot make the lead swing.
        offset.x = Mathf::MoveTowards(offset.x, 0.0f, dt * smoothSpeed);
        if (offset.x > -0.01f && offset.x < 0.01f) offset.x = 0.0f;
    }
}

void CameraController::LateUpdate() {
    if (!target) return;
    // Taken before the lead is updated below, so a change of offset shows in the next frame.
    newPosition = target->position() + offset;
    const CarController* car = CarController::instance.get();
    if (car && car->hasDied && thisCamera) {
        // After the run the wreck moves to the left part of the view: the game-over panel
        // stands at the right edge.
        const float aspect =
            Canvas::screenHeight() > 0 ? float(Canvas::screenWidth()) / Canvas::screenHeight() : 1.78f;
        // With a size of 10 and an aspect of 1.78 the camera aims about 8 m right of the wreck.
        const float want = kWreckLead * thisCamera->orthographicSize * aspect;
        offset.x = Mathf::MoveTowards(offset.x, want, Time::deltaTime * 8.0f);
    } else {
        UpdateLead(Time::deltaTime);
    }
    WatchCar();
    StepFeedback(Time::deltaTime);
    const Vector2 extra = FeedbackOffset();
    transform()->SetPosition(newPosition + Vector3{extra.x, extra.y, 0});
}

void CameraController::Kick(Vector2 push, float seconds) {
    kick_ = push;
    // A length of zero means that no kick is running, and FeedbackOffset divides by the length, so
    // a started kick gets at least 0.01 s.
    kickLength_ = std::max(0.01f, seconds);
    kickTime_ = 0;
}

void CameraController::Shake(float amplitude, float seconds) {
    shakeAmplitude_ = amplitude;
    shakeLength_ = std::max(0.01f, seconds);
    shakeTime_ = 0;
}

// Compares the car's flags with those of the last frame, so a boost or a crash triggers its
// feedback once, when the flag turns on, and not on each frame it stays on.
void CameraController::WatchCar() {
    const CarController* car = CarController::instance.get();
    if (!car) return;
    // A boost throws the view back against the push for a moment.
    if (car->isBoosting && !sawBoost_) Kick({-kBoostKick, 0});
    sawBoost_ = car->isBoosting;
    // A crash (not a dry tank, which just rolls to a stop) shakes it.
    if (car->hasDied && !sawDeath_ && car->shouldExplode) Shake(kCrashShake);
    sawDeath_ = car->hasDied;
}

void CameraController::StepFeedback(float dt) {
    if (kickLength_ > 0) {
        kickTime_ += dt;
        if (kickTime_ >= kickLength_) kickLength_ = 0;
    }
    if (shakeLength_ > 0) {
        shakeTime_ += dt;
        if (shakeTime_ >= shakeLength_) shakeLength_ = 0;
    }
}

Vector2 CameraController::FeedbackOffset() const {
    Vector2 out{0, 0};
    if (kickLength_ > 0) {
        // Out fast, back with a little overshoot.
        const float k = Mathf::Clamp01(kickTime_ / kickLength_);
        // The first fifth of the time pushes out. After that the cosine runs through one and a
        // half half-turns: it crosses zero at about k = 0.47, swings to the other side and is back
        // at zero when k reaches 1.
        const float shape =
            k < 0.2f ? k / 0.2f : std::cos((k - 0.2f) / 0.8f * 1.5f * 3.14159265f) * (1.0f - k);
        out = out + kick_ * shape;
    }
    if (shakeLength_ > 0) {
        // Squaring the fade makes the shake die quickly: halfway through, a quarter of the
        // amplitude is left.
        const float fade = 1.0f - Mathf::Clamp01(shakeTime_ / shakeLength_);
        const float a = shakeAmplitude_ * fade * fade;
        out =
            out + Vector2{a * std::sin(shakeTime_ * 71.0f) * 0.8f + a * 0.4f * std::sin(shakeTime_ * 113.0f),
                          a * std::cos(shakeTime_ * 89.0f)};
    }
    return out;
}

// ---- background ------------------------------------------------------------------------------

void BackgroundParallax::Awake() {
    if (!rectTransform) rectTransform = GetComponent<RectTransform>();
}

void BackgroundParallax::Start() {
    StartCoroutine(FindTarget());
}

Routine BackgroundParallax::FindTarget() {
    for (;;) {
        if (target) {
            cameraReady = true;
            co_return;
        }
        if (GameObject* player = GameObject::FindWithTag("Player")) target = player->transform();
        co_await NextFrame{};
    }
}

void BackgroundParallax::FixedUpdate() {
    if (!cameraReady) return;
    const CarController* car = CarController::instance.get();
    if (!car || car->isPaused || !car->rb) return;
    Scroll(car->rb->velocity());
}

void BackgroundParallax::Scroll(Vector2 velocity) {
    if (!rectTransform) return;
    // The sign comes from x but the size from the whole velocity, so falling speeds up the scroll
    // too. A car going right at 10 m/s gives 10 * 218 * -0.0001 = -0.218 units per step, to the
    // left.
    offset = Mathf::Sign(velocity.x) * velocity.magnitude() * 218.0f * -0.0001f;
    float& x = rectTransform->anchoredPosition.x;
    x += parallaxEffect * offset;
    if (x > positiveLimit || x < -positiveLimit) x = 0.0f;
}

// ---- trailing edge ---------------------------------------------------------------------------

void ColliderFollower::Awake() {
    if (!col) col = GetComponent<EdgeCollider2D>();
}

void ColliderFollower::Start() {
    if (col) col->SetIsTrigger(false);
    StartCoroutine(GetTransform());
}

Routine ColliderFollower::GetTransform() {
    while (!CarController::instance) co_await NextFrame{};
    targetTransform = CarController::instance->transform();
    StartCoroutine(UpdateCollider());
    StartCoroutine(CheckForAchievementBIGFALL());
}

Routine ColliderFollower::UpdateCollider() {
    for (;;) {
        if (targetTransform) {
            const Vector3 car = targetTransform->position();
            const float x = transform()->position().x;
            // With the limit at 27, a car at 100 and the edge at 70 are 30 apart, so the edge
            // jumps to 73. The absolute distance also brings it back when the car is far to its
            // left.
            if (std::fabs(car.x - x) > limit || x < groundStartX)
                transform()->SetPosition({std::max(car.x - limit, groundStartX), car.y - 10.0f, -0.1f});
        }
        co_await Seconds{0.2f};
    }
}

Routine ColliderFollower::CheckForAchievementBIGFALL() {
    for (;;) {
        // The difference is negative when the car is left of the edge, so this waits until it is
        // 25 m or more behind.
        if (targetTransform && targetTransform->position().x - transform()->position().x <= -kBigFall) break;
        co_await Seconds{0.5f};
    }
    auto gameServices = Services::Get().gameServices;
    if (gameServices && gameServices->IsAuthenticated()) {
        Ref<ColliderFollower> self = this;
        gameServices->UnlockAchievement(achievements::achievement_oopsie)
            .ContinueOnMainThread([self](const Task<Unit>& t) {
                if (self) self->AwardGem(t.IsCompletedSuccessfully());
            });
    }
    // The run ends whether or not the player is signed in; the achievement is an extra.
    if (CarController* car = CarController::instance.get()) car->hasDied = true;
}

}  // namespace rov
