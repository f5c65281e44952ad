#pragma once
// The sound output: one per process, opened by the app before the first scene. Without an
// output device the game runs silent: sources still keep their state (playing, position, end of
// a clip) on the engine's unscaled clock, so game logic and tests behave the same either way.
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/core/engine.h"

namespace rov {

class AudioClip;
class AudioSource;

class AudioDevice : public System {
  public:
    struct Options {
        // False: do not even try (headless runs); the device is silent from the start.
        bool open = true;
        // Ask the sound library for its null output (sources play, nothing is heard). It reads
        // this once per process, so it only works before the first device of the process opens.
        bool nullDriver = false;
        // Empty: the system's default output.
        std::string deviceName;
        // Voices that can sound at once; sources beyond this keep their state but stay silent.
        int maxSources = 64;
    };

    AudioDevice();
    explicit AudioDevice(const Options& options);
    ~AudioDevice() override;
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // The open device, or null when none was created.
    static AudioDevice* Current();

    bool silent() const { return context_ == nullptr; }
    const std::string& outputName() const { return outputName_; }
    // Releases every voice and buffer; the device is silent afterwards. Sources keep their state.
    void Close();

    // Listener gain over everything, in [0, 1]; kept without a device too.
    static void SetMasterVolume(float volume);
    static float masterVolume();

    int maxSources() const { return maxSources_; }
    int sourcesInUse() const { return static_cast<int>(allSources_.size() - freeSources_.size()); }

    // Brings every source up to date with the clock, so finished sounds give back their voices.
    void OnFrameStart() override;

    // For AudioSource and AudioClip.
    unsigned AcquireSource();  // 0 when silent or all voices are busy
    void ReleaseSource(unsigned id);
    unsigned BufferFor(const AudioClip& clip);  // 0 when silent or the upload failed
    void ForgetClip(const AudioClip* clip);
    uint64_t serial() const { return serial_; }

  private:
    void Open(const Options& options);

    void* device_ = nullptr;   // ALCdevice
    void* context_ = nullptr;  // ALCcontext
    std::string outputName_;
    uint64_t serial_ = 0;
    int maxSources_ = 64;
    bool exhaustedLogged_ = false;
    bool registered_ = false;
    std::vector<unsigned> allSources_;
    std::vector<unsigned> freeSources_;
    std::unordered_set<const AudioClip*> clips_;
};

}  // namespace rov
