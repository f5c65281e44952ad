#pragma once
// The engine hum of the car: one looping source whose pitch glides to the target of a pitch kind
// (0 reverse, 1 idle, 2 drive, 3 drive plus 0.3).
#include "platform/core/core.h"
#include "presentation/audio_manager.h"

namespace rov {

class EngineSoundController : public Component, public EngineHum {
    ROV_COMPONENT(EngineSoundController)
  public:
    enum PitchKind { Reverse = 0, Idle = 1, Drive = 2, DrivePowered = 3 };

    Sound engineSound;
    float reversePitch = 0.8f;
    float neturalPitch = 0.6f;
    float drivePitch = 1.0f;
    float pitchDelta = 0.75f;

    // Makes the source from engineSound (clip, volume, pitch, loop); it does not start by itself.
    void Awake() override;
    // Plays unless effects are switched off ("Volume" is 1).
    void PlayEngine();
    void StopEngine() override;
    void RestartEngineSound() override { PlayEngine(); }
    float TargetPitch(int type) const;
    // Rises at pitchDelta per second, falls three times as fast, then snaps onto the target once
    // within 0.1 of it. Start it on this component and keep the handle to stop it.
    Routine ChangePitch(int type);
    AudioSource* source() const { return engineSound.source.get(); }
};

}  // namespace rov
