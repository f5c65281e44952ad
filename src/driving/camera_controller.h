#pragma once
// What follows the car in a level: the camera (a lead in the driving direction, a zoom that opens
// up when the car is high above where it left the ground), the scrolling background layers, and
// the trailing ground edge that ends the run when the car falls far behind it.
#include <limits>
#include <string>

#include "platform/core/core.h"

namespace rov {

class Camera;
class EdgeCollider2D;
class RectTransform;

class CameraController : public Component {
    ROV_COMPONENT(CameraController)
  public:
    // Lengths in metres (world units), times in seconds.
    static constexpr float MINCAMERASIZE = 6.0f;   ///< least view half height (orthographic size), m
    static constexpr float MAXCAMERASIZE = 45.0f;  ///< most view half height, m

    Ref<Transform> target;               ///< the car body; found from CarController::instance
    Vector3 offset{1.0f, 0.0f, -10.0f};  ///< camera from the target, m; x is the lead, z keeps it in front
    float maxXOffset = 3.0f;             ///< most lead ahead on the gas, m
    float minXOffset = -1.0f;            ///< most lead behind while reversing, m
    Vector3 newPosition{};               ///< where the camera goes this frame, m
    float smoothSpeed = 0.2f;            ///< lead change per second, m/s (scaled by top speed / MAXSPEED)
    // The camera on this object unless set.
    Ref<Camera> thisCamera;

    void Awake() override;
    void Update() override;
    void LateUpdate() override;

    // Feedback on top of the follow: a kick (a push that springs back, e.g. when a boost fires)
    // and a shake that dies away (a crash). Both are offsets added after the follow, so they
    // never change where the camera settles. The shake is a fixed wobble, not random numbers, so
    // runs stay reproducible.
    void Kick(Vector2 push, float seconds = 0.35f);
    void Shake(float amplitude, float seconds = 0.6f);
    // The offset of the feedback at this moment.
    Vector2 FeedbackOffset() const;
    static constexpr float kBoostKick = 0.55f;   ///< push of a boost's kick, m
    static constexpr float kCrashShake = 0.45f;  ///< amplitude of a crash's shake, m
    // Where the wreck sits after the run: this share of the view's half width left of centre.
    static constexpr float kWreckLead = 0.45f;

    void ZoomInOut();
    // The size wanted for a height above the take-off point.
    static float WantedSize(float height);
    // One step of the lead for a frame of `dt` seconds.
    void UpdateLead(float dt);

  private:
    void WatchCar();
    void StepFeedback(float dt);
    Vector2 kick_{0, 0};
    float kickTime_ = 0, kickLength_ = 0;
    float shakeAmplitude_ = 0, shakeTime_ = 0, shakeLength_ = 0;
    bool sawBoost_ = false, sawDeath_ = false;
};

class BackgroundParallax : public Component {
    ROV_COMPONENT(BackgroundParallax)
  public:
    // The image's rectangle on this object unless set.
    Ref<RectTransform> rectTransform;
    bool cameraReady = false;
    float parallaxEffect = 1.0f;  ///< this layer's share of the scroll (far layers less), 1 = full
    Ref<Transform> target;
    float positiveLimit = 1000.0f;  ///< the layer jumps back to 0 beyond this x either way, canvas units
    float offset = 0.0f;            ///< the last step's scroll before parallaxEffect, canvas units

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    // One physics step of scrolling for a car moving at `velocity`.
    void Scroll(Vector2 velocity);

  private:
    Routine FindTarget();
};

// Settings of the game-services achievements.
namespace achievements {
inline const std::string achievement_oopsie = "achievement_oopsie";
}

class ColliderFollower : public Component {
    ROV_COMPONENT(ColliderFollower)
  public:
    // The edge collider on this object unless set.
    Ref<EdgeCollider2D> col;
    Ref<Transform> targetTransform;
    float limit = 27.0f;  ///< the edge is kept at most this far behind the car, m
    /// Where the level's ground begins, m; left of it a bank closes the way back. The wall never
    /// goes left of this x, so it never stands on the bank's ramp: a reversing car stops at the
    /// ramp's foot instead of bouncing off the bank's face.
    float groundStartX = -std::numeric_limits<float>::infinity();

    void Awake() override;
    void Start() override;
    // The achievement's completion; nothing to do.
    void AwardGem(bool) {}

    // How far behind the trailing edge the car may fall before the run ends.
    static constexpr float kBigFall = 25.0f;

  private:
    Routine GetTransform();
    Routine UpdateCollider();
    Routine CheckForAchievementBIGFALL();
};

}  // namespace rov
