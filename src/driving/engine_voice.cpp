#include "driving/engine_voice.h"

#include <algorithm>
#include <cmath>

#include "driving/car_controller.h"
#include "driving/engine_sound_controller.h"
#include "driving/revmeter.h"
#include "platform/audio/audio_source.h"
#include "platform/physics/physics.h"

namespace rov {

float EngineVoice::LayerPitch(float humPitch, float wheelShare, float rise) {
    return humPitch * (1.0f + rise * std::clamp(wheelShare, 0.0f, 1.0f));
}

float EngineVoice::LayerGain(float volume, float revShare, float idle) {
    const float r = std::clamp(revShare, 0.0f, 1.0f);
    return volume * (idle + (1.0f - idle) * r);
}

void EngineVoice::Awake() {
    if (!engine) engine = GetComponent<EngineSoundController>();
    auto* src = gameObject()->AddComponent<AudioSource>();
    src->playOnAwake = false;
    src->SetClip(loadSound.clip);
    src->SetVolume(0.0f);
    src->SetPitch(loadSound.pitch);
    src->SetLoop(true);
    loadSound.source = src;
}

void EngineVoice::Update() {
    AudioSource* layer = source();
    EngineSoundController* hum = engine.get();
    if (!layer || !hum || !hum->source()) return;
    AudioSource* base = hum->source();
    // The layer plays exactly while the hum does (effects off, paused, stopped at the end).
    if (base->isPlaying() != layer->isPlaying()) {
        if (base->isPlaying())
            layer->Play();
        else
            layer->Stop();
    }
    if (!base->isPlaying()) return;

    // The wheels' rolling speed (the car's speed over the ground in wheel degrees per second, the
    // way the coasting rule converts it) against the car's top motor speed: a spinning wheel on
    // its limit does not make the engine sound faster, a car gathering speed does.
    float wheelShare = 0.0f;
    const CarController* car = CarController::instance.get();
    if (car && car->rb) {
        const float top = std::fabs(car->MAXSPEED);
        if (top > 1.0f) wheelShare = car->rb->velocity().magnitude() * kDegreesPerUnit / top;
    }
    float revShare = 0.0f;
    if (const Revmeter* rev = Revmeter::instance.get())
        revShare = (Revmeter::ZERO_ACCEL_ANGLE - rev->auxZ) / Revmeter::TOTAL_ANGLE_SIZE;
    layer->SetPitch(LayerPitch(base->pitch(), wheelShare, speedRise));
    layer->SetVolume(LayerGain(loadSound.volume, revShare, idleShare));
}

}  // namespace rov
