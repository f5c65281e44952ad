/*
 * Turns raw samples into a shared clip and reads them back. Both factories end in FromPcm16, which
 * checks the format and falls back to an empty clip instead of null. The output buffer belongs to
 * the audio device, so the destructor asks that device to drop it.
 */
#include "platform/audio/audio_clip.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_device.h"
#include "platform/core/log.h"

namespace rov {

AudioClip::AudioClip(std::string name, std::vector<int16_t> data, int channels, int rate)
    : name_(std::move(name)), data_(std::move(data)), channels_(channels), rate_(rate) {}

// Serial 0 means the clip holds no uploaded buffer. A serial other than the current device's means
// the buffer went with an earlier output, and its number may now belong to another clip.
AudioClip::~AudioClip() {
    if (bufferDevice_ == 0) return;
    if (auto* device = AudioDevice::Current(); device && device->serial() == bufferDevice_)
        device->ForgetClip(this);
}

std::shared_ptr<AudioClip> AudioClip::FromPcm16(std::string name, std::vector<int16_t> samples, int channels,
                                                int sampleRate) {
    if (channels != 1 && channels != 2) {
        Log::Warning("audio: clip '{}' refused: {} channels (only 1 or 2); using an empty clip", name,
                     channels);
        return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), {}, 1, 44100));
    }
    if (sampleRate < 1000 || sampleRate > 192000) {
        Log::Warning("audio: clip '{}' refused: sample rate {} Hz; using an empty clip", name, sampleRate);
        return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), {}, channels, 44100));
    }
    // With at most two channels only one sample can be left over: 5 stereo samples become 2
    // frames.
    if (samples.size() % static_cast<size_t>(channels) != 0) {
        Log::Warning("audio: clip '{}' has a half stereo frame at its end; dropped", name);
        samples.pop_back();
    }
    return std::shared_ptr<AudioClip>(
        new AudioClip(std::move(name), std::move(samples), channels, sampleRate));
}

std::shared_ptr<AudioClip> AudioClip::FromFloat(std::string name, const std::vector<float>& samples,
                                                int channels, int sampleRate) {
    std::vector<int16_t> pcm(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        float v = samples[i];
        // Tested before the clamp, which would let NaN through to the rounding. Infinities become
        // silence too.
        if (!std::isfinite(v)) v = 0.0f;
        v = std::clamp(v, -1.0f, 1.0f);
        // 0.5 gives 16383.5 and rounds to 16384; -1 gives -32767.
        pcm[i] = static_cast<int16_t>(std::lround(v * 32767.0f));
    }
    return FromPcm16(std::move(name), std::move(pcm), channels, sampleRate);
}

// Frame 3, channel 1 of a stereo clip is sample 3 * 2 + 1 = 7. A channel out of range reads the
// nearest one, and a frame past the end reads 0.
float AudioClip::Sample(size_t frame, int channel) const {
    size_t i =
        frame * static_cast<size_t>(channels_) + static_cast<size_t>(std::clamp(channel, 0, channels_ - 1));
    if (i >= data_.size()) return 0.0f;
    return static_cast<float>(data_[i]) / 32767.0f;
}

}  // namespace rov
