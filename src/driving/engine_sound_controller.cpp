/*
 * Builds the engine's audio source in Awake, switches it on and off, and glides its pitch frame by
 * frame in ChangePitch towards the value TargetPitch gives.
 */
#include "driving/engine_sound_controller.h"

#include <cmath>

namespace rov {

void EngineSoundController::Awake() {
    auto* src = gameObject()->AddComponent<AudioSource>();
    src->playOnAwake = false;
    src->SetClip(engineSound.clip);
    src->SetVolume(engineSound.volume);
    src->SetPitch(engineSound.pitch);
    src->SetLoop(engineSound.loop);
    engineSound.source = src;
}

void EngineSoundController::PlayEngine() {
    AudioSource* src = source();
    if (!src) return;
    src->SetVolume(engineSound.volume);
    if (AudioManager::EffectsOn()) src->Play();
}

void EngineSoundController::StopEngine() {
    if (AudioSource* src = source()) src->Stop();
}

// Drive and any unknown kind share the default.
float EngineSoundController::TargetPitch(int type) const {
    switch (type) {
        case Reverse:
            return reversePitch;
        case Idle:
            return neturalPitch;
        case DrivePowered:
            return drivePitch + 0.3f;
        default:
            return drivePitch;
    }
}

// Idle 0.6 to drive 1.0 takes about 0.53 s at 0.75 per second, the way back about 0.18 s. A rise
// that overshoots runs on into the falling loop, and the final snap removes a small remainder. The
// source is checked again after each wait.
Routine EngineSoundController::ChangePitch(int type) {
    const float target = TargetPitch(type);
    while (source() && source()->pitch() < target) {
        source()->SetPitch(source()->pitch() + pitchDelta * Time::deltaTime);
        co_await NextFrame{};
    }
    while (source() && source()->pitch() > target) {
        source()->SetPitch(source()->pitch() - 3.0f * pitchDelta * Time::deltaTime);
        co_await NextFrame{};
    }
    if (source() && std::fabs(source()->pitch() - target) <= 0.1f) source()->SetPitch(target);
}

}  // namespace rov
