/*
 * Opens the OpenAL output and lends its voices and buffers to the sources. A source takes a voice
 * with AcquireSource, binds the buffer that BufferFor uploads on first use, and returns the voice
 * with ReleaseSource. When opening fails, context_ stays null and these calls return 0 or do
 * nothing. Each clip remembers its buffer together with the device's serial, which tells whether
 * that buffer still counts.
 */
#include "platform/audio/audio_device.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"

namespace rov {

namespace {
AudioDevice* gCurrent = nullptr;
// Raised before use, so real serials start at 1 and 0 can stand for no device.
uint64_t gLastSerial = 0;
float gMasterVolume = 1.0f;

ALCdevice* Dev(void* p) {
    return static_cast<ALCdevice*>(p);
}
ALCcontext* Ctx(void* p) {
    return static_cast<ALCcontext*>(p);
}
}  // namespace

AudioDevice::AudioDevice() : AudioDevice(Options{}) {}

AudioDevice::AudioDevice(const Options& options) {
    maxSources_ = std::clamp(options.maxSources, 1, 256);
    // The extra device leaves before it takes a serial or opens anything, and its destructor then
    // skips the shared state because gCurrent is another object.
    if (gCurrent) {
        Log::Warning("audio: a second audio device was created; it stays silent");
        return;
    }
    gCurrent = this;
    serial_ = ++gLastSerial;
    if (options.open) Open(options);
}

// Each failure releases what was made so far and leaves device_ and context_ null, which is the
// silent state.
void AudioDevice::Open(const Options& options) {
    if (options.nullDriver) setenv("ALSOFT_DRIVERS", "null", 1);
    const char* wanted = options.deviceName.empty() ? nullptr : options.deviceName.c_str();
    ALCdevice* device = alcOpenDevice(wanted);
    if (!device) {
        Log::Warning("audio: no output device could be opened ({}); the game runs silent",
                     wanted ? wanted : "default");
        return;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || alcMakeContextCurrent(context) != ALC_TRUE) {
        Log::Warning("audio: the output device refused a mixing context; the game runs silent");
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return;
    }
    device_ = device;
    context_ = context;
    const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    outputName_ = name ? name : "";
    // The volume may have been set before there was an output, so it is applied here.
    alListenerf(AL_GAIN, gMasterVolume);
    alGetError();
    Log::Info("audio: output '{}' open", outputName_);
}

AudioDevice::~AudioDevice() {
    if (gCurrent != this) return;
    Close();
    // Engines may come and go before the device does; only the one that still lists us matters.
    if (auto* engine = Engine::TryCurrent()) engine->RemoveSystem(this);
    gCurrent = nullptr;
}

AudioDevice* AudioDevice::Current() {
    return gCurrent;
}

// The order matters. Sources forget their voice ids first, then the voices are stopped, unbound
// and deleted, because OpenAL refuses to delete a buffer that a source still uses. The buffers
// follow, while the context is still current, and the context and the device go last.
void AudioDevice::Close() {
    if (!context_) return;
    for (AudioSource* s : AudioSource::All()) s->DetachFromDevice();
    if (!allSources_.empty()) {
        for (unsigned id : allSources_) {
            alSourceStop(id);
            alSourcei(id, AL_BUFFER, 0);
        }
        alDeleteSources(static_cast<ALsizei>(allSources_.size()), allSources_.data());
    }
    allSources_.clear();
    freeSources_.clear();
    for (const AudioClip* clip : clips_) {
        ALuint b = clip->buffer_;
        if (b) alDeleteBuffers(1, &b);
        clip->buffer_ = 0;
        clip->bufferDevice_ = 0;
    }
    clips_.clear();
    alGetError();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(Ctx(context_));
    alcCloseDevice(Dev(device_));
    context_ = nullptr;
    device_ = nullptr;
    // Clips that still remember a buffer of ours must not hand it to a later device.
    serial_ = ++gLastSerial;
    Log::Debug("audio: output closed");
}

void AudioDevice::SetMasterVolume(float volume) {
    // A clamp would let NaN through, so it is refused first.
    if (!std::isfinite(volume)) {
        Log::Warning("audio: master volume {} ignored", volume);
        return;
    }
    gMasterVolume = std::clamp(volume, 0.0f, 1.0f);
    if (gCurrent && gCurrent->context_) alListenerf(AL_GAIN, gMasterVolume);
}

float AudioDevice::masterVolume() {
    return gMasterVolume;
}

void AudioDevice::OnFrameStart() {
    for (AudioSource* s : AudioSource::All()) s->Refresh();
}

// Voices are created one at a time, only when none is free and the limit isn't reached, so a quiet
// game never holds the full number.
unsigned AudioDevice::AcquireSource() {
    if (!context_) return 0;
    if (freeSources_.empty() && static_cast<int>(allSources_.size()) < maxSources_) {
        // OpenAL keeps an error until it is read; clearing it makes the check below speak for this
        // call alone.
        alGetError();
        ALuint id = 0;
        alGenSources(1, &id);
        if (alGetError() != AL_NO_ERROR || id == 0) {
            // The mixer has fewer voices than we asked for: that is the real limit.
            maxSources_ = static_cast<int>(allSources_.size());
        } else {
            allSources_.push_back(id);
            freeSources_.push_back(id);
        }
    }
    if (freeSources_.empty()) {
        // One warning per crowd: ReleaseSource allows the next one when at most half of the voices
        // are in use, 32 of 64 by default.
        if (!exhaustedLogged_) {
            Log::Warning("audio: all {} voices are busy; further sounds stay silent until one ends",
                         maxSources_);
            exhaustedLogged_ = true;
        }
        return 0;
    }
    ALuint id = freeSources_.back();
    freeSources_.pop_back();
    // Flat, non-positional playback: 2D game, every sound at the listener.
    alSourcei(id, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(id, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(id, AL_ROLLOFF_FACTOR, 0.0f);
    return id;
}

// Ids that aren't ours or are already free are ignored. A second entry in the free list would give
// one voice to two sounds.
void AudioDevice::ReleaseSource(unsigned id) {
    if (!context_ || id == 0) return;
    if (std::find(allSources_.begin(), allSources_.end(), id) == allSources_.end()) return;
    if (std::find(freeSources_.begin(), freeSources_.end(), id) != freeSources_.end()) return;
    // Stopped first, because OpenAL won't change the buffer of a playing source. Unbinding then
    // lets the clip's buffer be deleted later.
    alSourceStop(id);
    alSourcei(id, AL_BUFFER, 0);
    freeSources_.push_back(id);
    // Warn again only after the crowd has thinned, not each time one waiting sound gets a voice.
    if (sourcesInUse() <= maxSources_ / 2) exhaustedLogged_ = false;
}

// Uploads a clip once per opened output and returns the stored buffer after that. A failed upload
// stores nothing, so the next call tries again.
unsigned AudioDevice::BufferFor(const AudioClip& clip) {
    if (!context_) return 0;
    if (clip.bufferDevice_ == serial_ && clip.buffer_ != 0) return clip.buffer_;
    if (clip.frames() == 0) return 0;
    alGetError();
    ALuint b = 0;
    alGenBuffers(1, &b);
    if (alGetError() != AL_NO_ERROR || b == 0) {
        Log::Warning("audio: no buffer for clip '{}'; it plays silent", clip.name());
        return 0;
    }
    ALenum format = clip.channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    // The size is in bytes: one second of mono at 44100 Hz is 88200.
    alBufferData(b, format, clip.data().data(), static_cast<ALsizei>(clip.data().size() * sizeof(int16_t)),
                 clip.frequency());
    if (alGetError() != AL_NO_ERROR) {
        Log::Warning("audio: clip '{}' could not be uploaded; it plays silent", clip.name());
        alDeleteBuffers(1, &b);
        return 0;
    }
    clip.buffer_ = b;
    clip.bufferDevice_ = serial_;
    // A plain pointer that doesn't keep the clip alive; the clip's destructor removes it through
    // ForgetClip.
    clips_.insert(&clip);
    return b;
}

// A clip that isn't listed has no buffer here, so there is nothing to delete.
void AudioDevice::ForgetClip(const AudioClip* clip) {
    if (clips_.erase(clip) == 0) return;
    ALuint b = clip->buffer_;
    if (context_ && b) alDeleteBuffers(1, &b);
    clip->buffer_ = 0;
    clip->bufferDevice_ = 0;
}

}  // namespace rov
