#pragma once
// A sound held in memory as 16-bit PCM. Clips are shared between sources (shared_ptr) and are
// uploaded to the output device only when first played.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rov {

class AudioDevice;

class AudioClip {
  public:
    // Interleaved samples (left, right, left, ...) for stereo. A clip that cannot be made
    // (channels other than 1 or 2, a rate outside 1000..192000 Hz) is refused with one log line
    // and comes back empty (length 0), so playing it ends at once instead of failing.
    static std::shared_ptr<AudioClip> FromPcm16(std::string name, std::vector<int16_t> samples, int channels,
                                                int sampleRate);
    // Floats are clamped to [-1, 1] and rounded to 16 bits.
    static std::shared_ptr<AudioClip> FromFloat(std::string name, const std::vector<float>& samples,
                                                int channels, int sampleRate);

    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;
    ~AudioClip();

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int frequency() const { return rate_; }
    // Sample frames (one value per channel each).
    size_t frames() const { return channels_ > 0 ? data_.size() / static_cast<size_t>(channels_) : 0; }
    // Seconds at pitch 1.
    double length() const { return rate_ > 0 ? static_cast<double>(frames()) / rate_ : 0.0; }
    const std::vector<int16_t>& data() const { return data_; }
    // Sample of a channel at a frame as a float in [-1, 1].
    float Sample(size_t frame, int channel = 0) const;

  private:
    friend class AudioDevice;
    AudioClip(std::string name, std::vector<int16_t> data, int channels, int rate);

    std::string name_;
    std::vector<int16_t> data_;
    int channels_ = 1;
    int rate_ = 44100;
    // Device buffer, valid while bufferDevice_ is the serial of the open device.
    mutable unsigned buffer_ = 0;
    mutable uint64_t bufferDevice_ = 0;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace rov
