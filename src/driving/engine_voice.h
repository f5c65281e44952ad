#pragma once
// The engine's second voice. The hum (EngineSoundController) glides between its few pitches and
// then holds; over it this layer plays the engine under load: its pitch rides on the hum's and
// climbs with the wheels' rolling speed, its level follows the rev counter's needle. So the
// engine keeps sounding faster while the car gathers speed after the glide has ended, and its
// timbre brightens with the throttle.
#include "platform/core/core.h"
#include "presentation/audio_manager.h"

namespace rov {

class EngineSoundController;
class AudioSource;

class EngineVoice : public Component {
    ROV_COMPONENT(EngineVoice)
  public:
    Sound loadSound;
    Ref<EngineSoundController> engine;  // on this object unless set
    // Wheel degrees per second for one unit per second of travel (about 57.3 / wheel radius).
    static constexpr float kDegreesPerUnit = 170.0f;
    // How far the layer's pitch climbs over the hum's at full wheel speed (1 = an octave).
    float speedRise = 0.9f;
    // The layer's share of its volume at a resting needle, the rest comes with the revs.
    float idleShare = 0.2f;

    void Awake() override;
    void Update() override;
    // The layer's pitch and gain for a hum pitch, a wheel speed (0..1 of the car's top motor
    // speed) and a rev needle position (0 at rest, 1 at the limit).
    static float LayerPitch(float humPitch, float wheelShare, float rise);
    static float LayerGain(float volume, float revShare, float idleShare);
    AudioSource* source() const { return loadSound.source.get(); }
};

}  // namespace rov
