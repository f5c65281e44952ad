/*
 * Plays one main clip and a number of overlapping one-shots, and times them itself rather than
 * asking the mixer. Advance moves the positions by the unscaled time since the last call, so
 * methods that read or change the timing call it first. StartVoice and EndVoice connect a Voice to
 * a native source and cut it loose. A voice can be active with al at 0: it is then timed but not
 * heard, and Refresh keeps trying to get it a native source.
 */
#include "platform/audio/audio_source.h"

#include <AL/al.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_device.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

namespace rov {

namespace {
// Holds plain pointers. Both constructors add the source and the destructor removes it, so no
// entry outlives its object.
std::vector<AudioSource*>& Registry() {
    static std::vector<AudioSource*> all;
    return all;
}
constexpr float kMaxPitch = 8.0f;
// The mixer wants a positive pitch; a held sound is paused by our clock anyway.
constexpr float kMinAlPitch = 1e-3f;

// Treats a silent device like a missing one, so callers have a single case to test.
AudioDevice* OpenDevice() {
    AudioDevice* d = AudioDevice::Current();
    return d && !d->silent() ? d : nullptr;
}
}  // namespace

AudioSource::AudioSource() {
    clock_ = Time::unscaledTime;
    Registry().push_back(this);
}

// Copies the settings but not the running voices or the pause, since a native source id may belong
// to one object only. The clock starts at now, so earlier time isn't counted.
AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      playOnAwake(other.playOnAwake),
      clip_(other.clip_),
      volume_(other.volume_),
      pitch_(other.pitch_),
      loop_(other.loop_),
      mute_(other.mute_) {
    clock_ = Time::unscaledTime;
    Registry().push_back(this);
}

AudioSource::~AudioSource() {
    Stop();
    auto& all = Registry();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

std::vector<AudioSource*> AudioSource::All() {
    return Registry();
}

// Setting the same clip again leaves it playing. A different one ends the main voice, while
// one-shots play on.
void AudioSource::SetClip(AudioClipPtr clip) {
    if (clip == clip_) return;
    EndVoice(main_);
    clip_ = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
    if (!std::isfinite(volume)) {
        Log::Warning("audio: volume {} on '{}' ignored", volume, gameObject() ? name() : std::string("?"));
        return;
    }
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    ApplyParams(main_);
    for (auto& v : oneShots_) ApplyParams(v);
}

void AudioSource::SetPitch(float pitch) {
    if (!std::isfinite(pitch)) {
        Log::Warning("audio: pitch {} on '{}' ignored", pitch, gameObject() ? name() : std::string("?"));
        return;
    }
    // Time played so far counts at the old pitch.
    Advance();
    pitch_ = pitch;
    ApplyParams(main_);
    for (auto& v : oneShots_) ApplyParams(v);
}

void AudioSource::SetLoop(bool loop) {
    loop_ = loop;
    if (main_.al) alSourcei(main_.al, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void AudioSource::SetMute(bool mute) {
    mute_ = mute;
    ApplyParams(main_);
    for (auto& v : oneShots_) ApplyParams(v);
}

// The pitch is stored as given and limited here: a negative one counts as 0 and holds the position
// instead of playing backwards, and 12 counts as 8.
float AudioSource::EffectivePitch() const {
    return std::clamp(pitch_, 0.0f, kMaxPitch);
}

// Muting only zeroes the gain; the time runs on. Volume 0.5 with a scale of 2 gives 1.
float AudioSource::GainOf(const Voice& v) const {
    return mute_ ? 0.0f : std::max(0.0f, volume_ * v.gainScale);
}

void AudioSource::ApplyParams(const Voice& v) const {
    if (!v.al) return;
    alSourcef(v.al, AL_GAIN, GainOf(v));
    alSourcef(v.al, AL_PITCH, std::max(kMinAlPitch, EffectivePitch()));
}

// Starts the main clip from the beginning, even if it is playing already. One-shots keep their
// place.
void AudioSource::Play() {
    if (!clip_) return;
    if (gameObject() && !isActiveAndEnabled()) {
        Log::Warning("audio: '{}' cannot play '{}': the source is disabled or its object inactive", name(),
                     clip_->name());
        return;
    }
    // Settles the clock first; otherwise the time since the last update would count as played by
    // the new start.
    Advance();
    // The pause covers the whole source, so ending it for the main clip must resume the one-shots
    // as well.
    if (paused_) {
        paused_ = false;
        for (auto& v : oneShots_)
            if (v.al) alSourcePlay(v.al);
    }
    main_.clip = clip_;
    main_.position = 0;
    main_.gainScale = 1.0f;
    main_.active = clip_->length() > 0;
    if (!main_.active) {
        EndVoice(main_);
        return;
    }
    StartVoice(main_);
}

void AudioSource::Stop() {
    EndVoice(main_);
    for (auto& v : oneShots_) EndVoice(v);
    oneShots_.clear();
    paused_ = false;
}

// Advance drops the sounds that have ended by now. With nothing left the flag stays off, so a
// later sound doesn't start paused.
void AudioSource::Pause() {
    Advance();
    if (paused_ || (!main_.active && oneShots_.empty())) return;
    paused_ = true;
    if (main_.al) alSourcePause(main_.al);
    for (auto& v : oneShots_)
        if (v.al) alSourcePause(v.al);
}

void AudioSource::UnPause() {
    // Called while paused_ is still set, so the clock moves up to now without moving the
    // positions. After the flag is cleared, the whole pause would count as played.
    Advance();
    if (!paused_) return;
    paused_ = false;
    if (main_.al) alSourcePlay(main_.al);
    for (auto& v : oneShots_)
        if (v.al) alSourcePlay(v.al);
}

bool AudioSource::isPlaying() const {
    Advance();
    return main_.active && !paused_;
}

float AudioSource::time() const {
    Advance();
    return main_.active ? static_cast<float>(main_.position) : 0.0f;
}

void AudioSource::SetTime(float seconds) {
    if (!std::isfinite(seconds)) return;
    Advance();
    if (!main_.active || !main_.clip) return;
    double len = main_.clip->length();
    // The latest position is one frame before the end, because Step ends a sound that reaches its
    // length. For 2 s at 1000 Hz that is 1.999.
    double last = len - 1.0 / std::max(1, main_.clip->frequency());
    main_.position = std::clamp(static_cast<double>(seconds), 0.0, std::max(0.0, last));
    if (main_.al) alSourcef(main_.al, AL_SEC_OFFSET, static_cast<float>(main_.position));
}

void AudioSource::PlayOneShot(AudioClipPtr clip, float volumeScale) {
    if (!clip || clip->length() <= 0) return;
    if (gameObject() && !isActiveAndEnabled()) {
        Log::Warning("audio: '{}' cannot play '{}': the source is disabled or its object inactive", name(),
                     clip->name());
        return;
    }
    Advance();
    // New sounds go to the back, so the front one is the oldest and makes room.
    if (static_cast<int>(oneShots_.size()) >= kMaxOneShots) {
        EndVoice(oneShots_.front());
        oneShots_.erase(oneShots_.begin());
    }
    Voice v;
    v.clip = std::move(clip);
    v.gainScale = std::isfinite(volumeScale) ? std::max(0.0f, volumeScale) : 1.0f;
    v.active = true;
    // If no native source is free, the voice is still stored and timed, and Refresh can start it
    // later.
    StartVoice(v);
    oneShots_.push_back(std::move(v));
}

int AudioSource::oneShotsPlaying() const {
    Advance();
    return static_cast<int>(oneShots_.size());
}

std::vector<unsigned> AudioSource::oneShotNativeSources() const {
    std::vector<unsigned> out;
    for (const auto& v : oneShots_)
        if (v.al) out.push_back(v.al);
    return out;
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip_) Play();
}

// Ends everything, which also gives the native sources back to the device.
void AudioSource::OnDisable() {
    Stop();
}

// Half a second at pitch 2 moves a position by 1 s. While paused only the clock moves. The flag
// stops a nested call from counting the same time twice.
void AudioSource::Advance() const {
    if (advancing_) return;
    advancing_ = true;
    double now = Time::unscaledTime;
    double dt = now - clock_;
    clock_ = now;
    if (dt > 0 && !paused_) {
        double d = dt * EffectivePitch();
        if (main_.active && !Step(main_, d, loop_)) EndVoice(main_);
        for (auto& v : oneShots_)
            if (!Step(v, d, false)) EndVoice(v);
        oneShots_.erase(
            std::remove_if(oneShots_.begin(), oneShots_.end(), [](const Voice& v) { return !v.active; }),
            oneShots_.end());
    }
    advancing_ = false;
}

// Returns false when the sound is over. A looping one wraps and keeps the remainder: in a 2 s
// clip, 1.5 plus 5 gives 6.5, which becomes 0.5.
bool AudioSource::Step(Voice& v, double seconds, bool looping) const {
    if (!v.clip) return false;
    double len = v.clip->length();
    if (len <= 0) return false;
    v.position += seconds;
    if (v.position < len) return true;
    if (!looping) return false;
    v.position = std::fmod(v.position, len);
    return true;
}

// On failure al is 0 and the voice stays active, so its timing goes on unheard.
void AudioSource::StartVoice(Voice& v) const {
    AudioDevice* device = OpenDevice();
    if (!device || !v.clip) return;
    if (v.al) {
        alSourceStop(v.al);
    } else {
        v.al = device->AcquireSource();
        if (!v.al) return;
    }
    unsigned buffer = device->BufferFor(*v.clip);
    if (!buffer) {
        device->ReleaseSource(v.al);
        v.al = 0;
        return;
    }
    alSourcei(v.al, AL_BUFFER, static_cast<ALint>(buffer));
    // Only the main voice can loop; one-shots are told apart by address.
    alSourcei(v.al, AL_LOOPING, (&v == &main_ && loop_) ? AL_TRUE : AL_FALSE);
    ApplyParams(v);
    // A voice that gets its native source late joins at the position its time has reached.
    alSourcef(v.al, AL_SEC_OFFSET, static_cast<float>(v.position));
    alSourcePlay(v.al);
    if (paused_) alSourcePause(v.al);
}

// The native source is released before the clip, because dropping the last reference deletes the
// clip's buffer, which must not be bound to a source then.
void AudioSource::EndVoice(Voice& v) const {
    if (v.al) {
        if (AudioDevice* device = OpenDevice()) device->ReleaseSource(v.al);
        v.al = 0;
    }
    v.active = false;
    v.position = 0;
    v.clip.reset();
}

void AudioSource::Refresh() const {
    Advance();
    if (!OpenDevice()) return;
    if (main_.active && !main_.al) StartVoice(main_);
    for (auto& v : oneShots_)
        if (v.active && !v.al) StartVoice(v);
}

// Only forgets the ids, as the closing device deletes the native sources itself. The voices stay
// active and keep their time.
void AudioSource::DetachFromDevice() {
    main_.al = 0;
    for (auto& v : oneShots_) v.al = 0;
}

}  // namespace rov
