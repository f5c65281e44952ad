#pragma once
// A player on a scene object: one main clip (Play/Stop/Pause, loop, live volume and pitch) and
// overlapping one-shots. Its state runs on the engine's unscaled clock whether or not an output
// device is open: a non-looping clip stops by itself once its length has passed at the current
// pitch, so game logic sees the same thing in a silent headless run as with speakers.
#include <memory>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/gameobject.h"

namespace rov {

class AudioSource : public Component {
    ROV_COMPONENT(AudioSource)
  public:
    static constexpr int kMaxOneShots = 16;

    AudioSource();
    // Copies the settings (clip, volume, pitch, loop, mute, playOnAwake), not what is playing.
    AudioSource(const AudioSource& other);
    ~AudioSource() override;

    // Starts the clip when the source is enabled (with its object).
    bool playOnAwake = true;

    const AudioClipPtr& clip() const { return clip_; }
    // A different clip stops the one playing.
    void SetClip(AudioClipPtr clip);
    float volume() const { return volume_; }
    void SetVolume(float volume);  // clamped to [0, 1]
    // Playback speed and pitch together; applied at once, so it can glide every frame. Read back
    // as set; what is heard is clamped to [0, 8] (a pitch of 0 or less holds the sound still).
    float pitch() const { return pitch_; }
    void SetPitch(float pitch);
    bool loop() const { return loop_; }
    void SetLoop(bool loop);
    bool mute() const { return mute_; }
    void SetMute(bool mute);

    // From the start of the clip (restarts a playing one; resumes paused one-shots). A source
    // that is disabled or on an inactive object does not play (one log line).
    void Play();
    // Stops the clip and every one-shot.
    void Stop();
    void Pause();
    void UnPause();
    // The main clip is playing (not paused, not ended). One-shots do not count.
    bool isPlaying() const;
    bool isPaused() const { return paused_; }
    // Seconds into the main clip; 0 when stopped.
    float time() const;
    void SetTime(float seconds);

    // Plays `clip` once over whatever is playing, at volume x volumeScale, with this source's
    // pitch and mute. The oldest one-shot gives way beyond kMaxOneShots.
    void PlayOneShot(AudioClipPtr clip, float volumeScale = 1.0f);
    int oneShotsPlaying() const;

    // The output voice of the main clip, 0 when silent (tests inspect it).
    unsigned nativeSource() const { return main_.al; }
    std::vector<unsigned> oneShotNativeSources() const;

    void OnEnable() override;
    void OnDisable() override;

    // For AudioDevice: every live source, bringing one up to date, and letting go of the device.
    static std::vector<AudioSource*> All();
    void Refresh() const;
    void DetachFromDevice();

  private:
    struct Voice {
        AudioClipPtr clip;
        double position = 0;  // seconds into the clip
        float gainScale = 1.0f;
        bool active = false;  // playing or paused
        unsigned al = 0;
    };

    void Advance() const;
    bool Step(Voice& v, double seconds, bool looping) const;  // false when the voice ended
    void StartVoice(Voice& v) const;
    void EndVoice(Voice& v) const;
    void ApplyParams(const Voice& v) const;
    float EffectivePitch() const;
    float GainOf(const Voice& v) const;

    AudioClipPtr clip_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool loop_ = false;
    bool mute_ = false;

    // Playback state moves forward lazily on queries and every frame, hence mutable.
    mutable Voice main_;
    mutable std::vector<Voice> oneShots_;
    mutable double clock_ = 0;
    mutable bool advancing_ = false;
    bool paused_ = false;
};

}  // namespace rov
