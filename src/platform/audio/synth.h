#pragma once
// Sound synthesis: every sound of the game is built from these at start-up. Everything is
// deterministic: noise comes from our own seeded generator, so a seed always gives the same clip.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/random.h"

namespace rov::synth {

inline constexpr int kSampleRate = 44100;

// Mono float samples, nominally in [-1, 1] (clipped only when turned into a clip).
struct Signal {
    int rate = kSampleRate;
    std::vector<float> s;

    Signal() = default;
    Signal(int sampleRate, size_t count) : rate(sampleRate), s(count, 0.0f) {}
    size_t size() const { return s.size(); }
    bool empty() const { return s.empty(); }
    float seconds() const {
        return rate > 0 ? static_cast<float>(s.size()) / static_cast<float>(rate) : 0.0f;
    }
    float& operator[](size_t i) { return s[i]; }
    float operator[](size_t i) const { return s[i]; }
};

size_t SamplesFor(float seconds, int rate = kSampleRate);
Signal Silence(float seconds, int rate = kSampleRate);

// A value over time (seconds from the start of the signal): frequency, cutoff, gain.
using Curve = std::function<float(float t)>;
Curve Constant(float value);
Curve LinearSweep(float from, float to, float seconds);
// The same ratio per second: a sweep that sounds even to the ear. Holds `to` after `seconds`.
Curve ExpSweep(float from, float to, float seconds);
// `base` wobbling by +-depthSemitones at rateHz.
Curve Vibrato(Curve base, float rateHz, float depthSemitones);

float MidiToHz(float key);  // 69 = A4 = 440 Hz

// ---- Oscillators ---------------------------------------------------------------------------
enum class Wave { Sine, Square, Saw, Triangle };

// Phase-accumulating oscillator: the frequency may change every sample without clicks. Square
// and saw are band-limited (polyBLEP) so high notes do not alias.
class Oscillator {
  public:
    explicit Oscillator(Wave wave = Wave::Sine, float pulseWidth = 0.5f, double phase = 0.0);
    float Next(float hz, int rate);
    void SetPulseWidth(float width);
    double phase() const { return phase_; }

  private:
    Wave wave_;
    float width_;
    double phase_;  // [0, 1)
};

Signal Tone(Wave wave, float hz, float seconds, float pulseWidth = 0.5f, int rate = kSampleRate);
Signal Sweep(Wave wave, const Curve& hz, float seconds, float pulseWidth = 0.5f, int rate = kSampleRate);
// A sum of sine harmonics of `hz`: amplitudes[0] is the fundamental. Phases are fixed (cosine
// for the even ones) so the sum is peaky like a real pulse, not a flat buzz.
Signal Harmonics(float hz, const std::vector<float>& amplitudes, float seconds, int rate = kSampleRate);

// ---- Noise ---------------------------------------------------------------------------------
class Noise {
  public:
    explicit Noise(uint64_t seed) : gen_(seed, 0x5eedULL) {}
    float White();  // uniform in [-1, 1]
    float Brown();  // leaky integral of white: deep rumble, about [-1, 1]

  private:
    Pcg32 gen_;
    float brown_ = 0.0f;
};

Signal WhiteNoise(float seconds, uint64_t seed, int rate = kSampleRate);
Signal BrownNoise(float seconds, uint64_t seed, int rate = kSampleRate);
// Random points `hz` times a second joined by smooth steps, in [-1, 1]: slow wobble or rumble.
Signal SmoothNoise(float seconds, float hz, uint64_t seed, int rate = kSampleRate);

// ---- Envelopes -----------------------------------------------------------------------------
// Linear attack to 1, decay to sustain, hold while the gate is open, then release to 0.
struct Adsr {
    float attack = 0.01f, decay = 0.1f, sustain = 0.7f, release = 0.2f;
    float At(float t, float gate) const;
};
void ApplyAdsr(Signal& x, const Adsr& env, float gate);
// exp(-t / timeConstant), after a short linear attack that avoids a click.
void ApplyExpDecay(Signal& x, float timeConstant, float attack = 0.002f);
void ApplyEnvelope(Signal& x, const Curve& gain);
// Sample-by-sample product (ring or amplitude modulation); the shorter length wins.
Signal Multiply(const Signal& a, const Signal& b);

// ---- Filters -------------------------------------------------------------------------------
class OnePoleLowPass {
  public:
    OnePoleLowPass(float cutoffHz, int rate) { SetCutoff(cutoffHz, rate); }
    void SetCutoff(float cutoffHz, int rate);
    float Process(float x) { return y_ += a_ * (x - y_); }

  private:
    float a_ = 1.0f, y_ = 0.0f;
};

class OnePoleHighPass {
  public:
    OnePoleHighPass(float cutoffHz, int rate) { SetCutoff(cutoffHz, rate); }
    void SetCutoff(float cutoffHz, int rate);
    float Process(float x);

  private:
    float a_ = 1.0f, y_ = 0.0f, x_ = 0.0f;
};

// Resonant state-variable filter; the band output has a gain of 1 at the centre, and q sets how
// narrow (0.5 broad, 10 a whistle).
class BandPassFilter {
  public:
    BandPassFilter(float centreHz, float q, int rate) { Set(centreHz, q, rate); }
    void Set(float centreHz, float q, int rate);
    float Process(float x);

  private:
    float a1_ = 0, a2_ = 0, a3_ = 0, k_ = 1, ic1_ = 0, ic2_ = 0;
};

void LowPass(Signal& x, float cutoffHz);
void LowPass(Signal& x, const Curve& cutoffHz);
void HighPass(Signal& x, float cutoffHz);
void BandPass(Signal& x, float centreHz, float q);
void BandPass(Signal& x, const Curve& centreHz, float q);

// ---- Shaping and mixing --------------------------------------------------------------------
void Gain(Signal& x, float gain);
// tanh drive, scaled so a full-scale input stays full scale.
void SoftClip(Signal& x, float drive);
void HardClip(Signal& x, float limit);
// Sum, as long as the longer; `b` must have the rate of `a` (else it is refused: a comes back).
Signal Mix(const Signal& a, const Signal& b, float gainA = 1.0f, float gainB = 1.0f);
// Adds `src` into `dst` from `atSeconds` on, growing `dst` as needed.
void MixInto(Signal& dst, const Signal& src, float atSeconds, float gain = 1.0f);
Signal Concat(const std::vector<Signal>& parts);
float Peak(const Signal& x);
float Rms(const Signal& x);
// Subtracts the mean: an offset thumps when a clip starts and stops.
void RemoveDc(Signal& x);
// Scales to the given peak; silence stays silence.
void Normalize(Signal& x, float peak = 0.9f);
void FadeIn(Signal& x, float seconds);
void FadeOut(Signal& x, float seconds);
// Cross-fades the last `seconds` into the start so the end runs on into the start with no seam;
// the signal gets shorter by that much. Content that repeats with a period dividing the new
// length is left exactly as it was.
void MakeLoop(Signal& x, float seconds);

// ---- Sequencer -----------------------------------------------------------------------------
enum class Voice { Tone, Kick, Snare, Hat };

struct Instrument {
    Voice voice = Voice::Tone;
    Wave wave = Wave::Square;
    float pulseWidth = 0.5f;
    Adsr env{0.005f, 0.08f, 0.6f, 0.08f};
    float gain = 0.3f;
    float lowPassHz = 0.0f;    // 0: no filter
    float legato = 0.9f;       // share of the note's length the key is held
    float detuneCents = 0.0f;  // a second, detuned oscillator for width; 0: none
};

struct Note {
    float key = -1;  // MIDI number; below 0 is a rest (drums play any key >= 0)
    float beats = 1;
    float velocity = 1;
};

struct Track {
    Instrument instrument;
    std::vector<Note> notes;
};

// Renders the tracks at `bpm`. With loop, the length is the longest track and tails that run past
// the end wrap to the start, so the theme repeats seamlessly.
Signal Sequence(const std::vector<Track>& tracks, float bpm, bool loop, int rate = kSampleRate);
float TrackBeats(const Track& track);

// ---- Clips ---------------------------------------------------------------------------------
std::shared_ptr<AudioClip> ToClip(const Signal& x, std::string name);
// Stereo from two channels of one rate; the shorter is padded with silence.
std::shared_ptr<AudioClip> ToClip(const Signal& left, const Signal& right, std::string name);
Signal FromClip(const AudioClip& clip, int channel = 0);

}  // namespace rov::synth
