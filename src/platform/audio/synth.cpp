/*
 * Builds sounds as mono float signals and turns them into clips. Oscillators and noise fill a
 * Signal at a given sample rate; envelopes, filters and shapers then change it in place, and the
 * mixing functions join signals of equal rate, refusing others with a log line. Curves are
 * functions of time in seconds, used for gliding pitch, cutoff or gain. Sequence sits on top of
 * all this: it renders each sounding note through RenderHit and adds it to one output. Oscillators
 * and filters carry state from sample to sample, so samples must be fed in order.
 */
#include "platform/audio/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/log.h"

namespace rov::synth {

namespace {
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Replaces NaN and infinity before a value is clamped, because std::clamp lets NaN through and one
// NaN in a filter or phase would spoil all samples after it.
float Safe(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}

// Correction that rounds off a jump at the phase wrap, with t the phase in [0, 1) and dt the phase
// step per sample. It runs from -1 at t = 0 up to 0 at t = dt, and from 0 at 1 - dt up to 1 at the
// wrap; elsewhere it is 0. A saw at t = 0 thus gives -1 + 1 = 0, the middle of its jump.
double PolyBlep(double t, double dt) {
    if (dt <= 0) return 0;
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0;
}

float TimeOf(size_t i, int rate) {
    return static_cast<float>(static_cast<double>(i) / rate);
}
}  // namespace

size_t SamplesFor(float seconds, int rate) {
    // The negated comparison also catches NaN, which a plain seconds <= 0 would let through.
    if (!(seconds > 0) || rate <= 0) return 0;
    // A cap of ten minutes keeps a typo from eating the machine.
    double n = std::min(static_cast<double>(seconds), 600.0) * rate;
    return static_cast<size_t>(std::llround(n));
}

Signal Silence(float seconds, int rate) {
    return Signal(rate, SamplesFor(seconds, rate));
}

Curve Constant(float value) {
    return [value](float) { return value; };
}

Curve LinearSweep(float from, float to, float seconds) {
    return [=](float t) {
        if (!(seconds > 0)) return to;
        float u = std::clamp(t / seconds, 0.0f, 1.0f);
        return from + (to - from) * u;
    };
}

Curve ExpSweep(float from, float to, float seconds) {
    // A ratio needs two positive ends, so anything else falls back to the linear sweep. Going from
    // 100 to 400, the halfway value is 200 here and 250 in the linear one, which is why this form
    // sounds even as a pitch glide.
    if (!(from > 0) || !(to > 0)) return LinearSweep(from, to, seconds);
    return [=](float t) {
        if (!(seconds > 0)) return to;
        float u = std::clamp(t / seconds, 0.0f, 1.0f);
        return from * std::pow(to / from, u);
    };
}

Curve Vibrato(Curve base, float rateHz, float depthSemitones) {
    return [base = std::move(base), rateHz, depthSemitones](float t) {
        // The swing is worked out in semitones and applied as a ratio, so it is equally wide in
        // pitch above and below the base: a depth of 12 reaches double and half the base
        // frequency.
        double semis = depthSemitones * std::sin(kTwoPi * rateHz * t);
        return static_cast<float>(base(t) * std::pow(2.0, semis / 12.0));
    };
}

float MidiToHz(float key) {
    // Key 69 is 440 Hz and 12 keys make an octave, so key 81 gives 880 Hz. Fractional keys work
    // too.
    return 440.0f * std::pow(2.0f, (key - 69.0f) / 12.0f);
}

// ---- Oscillators ---------------------------------------------------------------------------

Oscillator::Oscillator(Wave wave, float pulseWidth, double phase)
    : wave_(wave), width_(0.5f), phase_(phase - std::floor(phase)) {
    SetPulseWidth(pulseWidth);
}

void Oscillator::SetPulseWidth(float width) {
    width_ = std::clamp(Safe(width, 0.5f), 0.01f, 0.99f);
}

float Oscillator::Next(float hz, int rate) {
    // A negative frequency runs as its positive value, and a rate of 0 or less freezes the phase.
    // The step is then capped at half a cycle per sample, the highest frequency the rate can
    // carry.
    double dt = rate > 0 ? std::abs(Safe(hz, 0.0f)) / rate : 0.0;
    dt = std::min(dt, 0.5);
    double t = phase_;
    double y = 0;
    switch (wave_) {
        case Wave::Sine:
            y = std::sin(kTwoPi * t);
            break;
        case Wave::Saw:
            y = 2.0 * t - 1.0 - PolyBlep(t, dt);
            break;
        case Wave::Square: {
            y = t < width_ ? 1.0 : -1.0;
            y += PolyBlep(t, dt);
            // The falling edge sits at phase width_, so the phase is shifted to put that edge at
            // the wrap, where PolyBlep expects it. With width 0.25 and t = 0.25, t2 is 1.0 and
            // wraps to 0.
            double t2 = t + 1.0 - width_;
            y -= PolyBlep(t2 - std::floor(t2), dt);
            // Keep a narrow pulse centred on zero so it does not push the mix off-centre, and
            // within full scale once centred.
            double offset = 2.0 * width_ - 1.0;
            // For width 0.75 the offset is 0.5, so the high part becomes 0.5 / 1.5 = 1/3 and the
            // low part -1.5 / 1.5 = -1. Weighted by their 0.75 and 0.25 shares, they average zero.
            y = (y - offset) / (1.0 + std::abs(offset));
            break;
        }
        case Wave::Triangle: {
            // The quarter-cycle shift makes the triangle start at 0 and rise to 1 at t = 0.25, in
            // step with the sine.
            double u = t + 0.25;
            u -= std::floor(u);
            y = 1.0 - 4.0 * std::abs(u - 0.5);
            break;
        }
    }
    // The phase moves on after the sample is computed, so the first output belongs to the starting
    // phase. Adding up steps, rather than computing phase from time, lets the frequency change
    // between calls without a jump in the wave.
    phase_ += dt;
    phase_ -= std::floor(phase_);
    return static_cast<float>(y);
}

Signal Tone(Wave wave, float hz, float seconds, float pulseWidth, int rate) {
    return Sweep(wave, Constant(hz), seconds, pulseWidth, rate);
}

Signal Sweep(Wave wave, const Curve& hz, float seconds, float pulseWidth, int rate) {
    Signal out(rate, SamplesFor(seconds, rate));
    Oscillator osc(wave, pulseWidth);
    for (size_t i = 0; i < out.size(); ++i) out[i] = osc.Next(hz(TimeOf(i, rate)), rate);
    return out;
}

Signal Harmonics(float hz, const std::vector<float>& amplitudes, float seconds, int rate) {
    Signal out(rate, SamplesFor(seconds, rate));
    const double nyquist = rate / 2.0;
    for (size_t h = 0; h < amplitudes.size(); ++h) {
        double f = hz * static_cast<double>(h + 1);
        // Partials at or above 95% of half the sample rate are left out, since those past half the
        // rate would fold back as wrong pitches. Index h holds harmonic h + 1; at 44100 Hz the
        // limit is 20947.5 Hz.
        if (f >= nyquist * 0.95 || amplitudes[h] == 0.0f) continue;
        // Odd indexes, the even harmonics, start a quarter cycle in, as cosines; the others start
        // at zero as sines.
        double phase0 = (h % 2 == 1) ? 0.25 : 0.0;
        double w = kTwoPi * f / rate;
        for (size_t i = 0; i < out.size(); ++i)
            out[i] +=
                amplitudes[h] * static_cast<float>(std::sin(w * static_cast<double>(i) + kTwoPi * phase0));
    }
    return out;
}

// ---- Noise ---------------------------------------------------------------------------------

float Noise::White() {
    return gen_.Value() * 2.0f - 1.0f;
}

float Noise::Brown() {
    // A leak keeps the walk from drifting away; the gain brings it back to about full scale.
    brown_ = brown_ * 0.996f + White() * 0.06f;
    // The clamp applies to the returned value alone; the walk itself goes on unclamped in brown_.
    return std::clamp(brown_ * 1.6f, -1.0f, 1.0f);
}

Signal WhiteNoise(float seconds, uint64_t seed, int rate) {
    Signal out(rate, SamplesFor(seconds, rate));
    Noise n(seed);
    for (auto& v : out.s) v = n.White();
    return out;
}

Signal BrownNoise(float seconds, uint64_t seed, int rate) {
    Signal out(rate, SamplesFor(seconds, rate));
    Noise n(seed);
    for (int i = 0; i < 2000; ++i) n.Brown();  // past the start-up transient
    for (auto& v : out.s) v = n.Brown();
    return out;
}

Signal SmoothNoise(float seconds, float hz, uint64_t seed, int rate) {
    Signal out(rate, SamplesFor(seconds, rate));
    if (out.empty()) return out;
    hz = std::clamp(Safe(hz, 1.0f), 0.01f, rate / 2.0f);
    Noise n(seed);
    // Random points lie 1 / hz seconds apart. One second at 4 Hz needs points 0 to 4 and gets 6,
    // so the point after the current one exists; the min calls below guard the end against
    // rounding.
    size_t points = static_cast<size_t>(std::ceil(seconds * hz)) + 2;
    std::vector<float> p(points);
    for (auto& v : p) v = n.White();
    for (size_t i = 0; i < out.size(); ++i) {
        double x = static_cast<double>(i) / rate * hz;
        auto k = static_cast<size_t>(x);
        double f = x - static_cast<double>(k);
        // This weight has zero slope at 0 and 1, so neighbouring segments meet without a corner.
        double s = f * f * (3.0 - 2.0 * f);
        size_t k1 = std::min(k + 1, points - 1);
        out[i] = static_cast<float>(p[std::min(k, points - 1)] * (1.0 - s) + p[k1] * s);
    }
    return out;
}

// ---- Envelopes -----------------------------------------------------------------------------

float Adsr::At(float t, float gate) const {
    if (t < 0) return 0.0f;
    // Level while the note is held, u seconds after its start: up to 1 over attack, down to
    // sustain over decay, then steady. A stage of zero length is skipped without dividing by it.
    auto held = [this](float u) {
        if (u < attack) return attack > 0 ? u / attack : 1.0f;
        u -= attack;
        if (u < decay) return decay > 0 ? 1.0f - (1.0f - sustain) * (u / decay) : sustain;
        return sustain;
    };
    if (t < gate) return held(t);
    // Release starts from the level reached at the gate, not from sustain, so a short note does
    // not jump. With attack 0.1 and gate 0.05 the level is 0.5 and falls linearly to 0 over
    // release.
    float level = held(gate);
    float r = t - gate;
    if (!(release > 0) || r >= release) return 0.0f;
    return level * (1.0f - r / release);
}

void ApplyAdsr(Signal& x, const Adsr& env, float gate) {
    for (size_t i = 0; i < x.size(); ++i) x[i] *= env.At(TimeOf(i, x.rate), gate);
}

void ApplyExpDecay(Signal& x, float timeConstant, float attack) {
    float tau = std::max(1e-4f, Safe(timeConstant, 0.1f));
    for (size_t i = 0; i < x.size(); ++i) {
        float t = TimeOf(i, x.rate);
        // The attack ramp multiplies a decay that already runs from t = 0, so the peak stays
        // somewhat below full level. After one time constant the decay alone has fallen to about
        // 0.37.
        float a = (attack > 0 && t < attack) ? t / attack : 1.0f;
        x[i] *= a * std::exp(-t / tau);
    }
}

void ApplyEnvelope(Signal& x, const Curve& gain) {
    for (size_t i = 0; i < x.size(); ++i) x[i] *= gain(TimeOf(i, x.rate));
}

Signal Multiply(const Signal& a, const Signal& b) {
    Signal out(a.rate, std::min(a.size(), b.size()));
    for (size_t i = 0; i < out.size(); ++i) out[i] = a[i] * b[i];
    return out;
}

// ---- Filters -------------------------------------------------------------------------------

void OnePoleLowPass::SetCutoff(float cutoffHz, int rate) {
    double fc = std::clamp(static_cast<double>(Safe(cutoffHz, 1000.0f)), 1.0, rate / 2.0);
    a_ = static_cast<float>(1.0 - std::exp(-kTwoPi * fc / rate));
}

void OnePoleHighPass::SetCutoff(float cutoffHz, int rate) {
    double fc = std::clamp(static_cast<double>(Safe(cutoffHz, 100.0f)), 1.0, rate / 2.0);
    double rc = 1.0 / (kTwoPi * fc);
    double dt = 1.0 / rate;
    a_ = static_cast<float>(rc / (rc + dt));
}

float OnePoleHighPass::Process(float x) {
    // Needs the previous input, so x_ may be overwritten only after this step. On a constant input
    // x - x_ is 0 and y_ shrinks by the factor a_ each sample, which is how a steady offset dies
    // away.
    y_ = a_ * (y_ + x - x_);
    x_ = x;
    return y_;
}

void BandPassFilter::Set(float centreHz, float q, int rate) {
    // The ceiling of 0.45 times the rate keeps the tangent's argument below a quarter turn, where
    // it would blow up. Set changes coefficients but not the filter memory, so the centre can be
    // moved while running.
    double fc = std::clamp(static_cast<double>(Safe(centreHz, 1000.0f)), 10.0, rate * 0.45);
    double qq = std::clamp(static_cast<double>(Safe(q, 1.0f)), 0.1, 100.0);
    double g = std::tan(std::numbers::pi * fc / rate);
    double k = 1.0 / qq;
    double a1 = 1.0 / (1.0 + g * (g + k));
    a1_ = static_cast<float>(a1);
    a2_ = static_cast<float>(g * a1);
    a3_ = static_cast<float>(g * g * a1);
    k_ = static_cast<float>(k);
}

float BandPassFilter::Process(float x) {
    float v3 = x - ic2_;
    float v1 = a1_ * ic1_ + a2_ * v3;
    float v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2.0f * v1 - ic1_;
    ic2_ = 2.0f * v2 - ic2_;
    // Scaling by k_, which is 1 / q, holds the gain at the centre frequency at 1 whatever the q; a
    // higher q narrows the band without making it louder.
    return k_ * v1;
}

void LowPass(Signal& x, float cutoffHz) {
    OnePoleLowPass f(cutoffHz, x.rate);
    for (auto& v : x.s) v = f.Process(v);
}

void LowPass(Signal& x, const Curve& cutoffHz) {
    OnePoleLowPass f(cutoffHz(0), x.rate);
    for (size_t i = 0; i < x.size(); ++i) {
        // Coefficients are refreshed once per 32 samples, because the exponential and the curve
        // call are costly. At 44100 Hz that is about every 0.7 ms. The same filter object runs on,
        // so its memory carries across each change.
        if (i % 32 == 0) f.SetCutoff(cutoffHz(TimeOf(i, x.rate)), x.rate);
        x[i] = f.Process(x[i]);
    }
}

void HighPass(Signal& x, float cutoffHz) {
    OnePoleHighPass f(cutoffHz, x.rate);
    for (auto& v : x.s) v = f.Process(v);
}

void BandPass(Signal& x, float centreHz, float q) {
    BandPassFilter f(centreHz, q, x.rate);
    for (auto& v : x.s) v = f.Process(v);
}

void BandPass(Signal& x, const Curve& centreHz, float q) {
    BandPassFilter f(centreHz(0), q, x.rate);
    for (size_t i = 0; i < x.size(); ++i) {
        if (i % 32 == 0) f.Set(centreHz(TimeOf(i, x.rate)), q, x.rate);
        x[i] = f.Process(x[i]);
    }
}

// ---- Shaping and mixing --------------------------------------------------------------------

void Gain(Signal& x, float gain) {
    for (auto& v : x.s) v *= gain;
}

void SoftClip(Signal& x, float drive) {
    float d = std::max(1e-3f, Safe(drive, 1.0f));
    // Dividing by tanh(d) maps an input of 1 back to exactly 1 at any drive. The floor on d keeps
    // this from dividing by zero.
    float norm = 1.0f / std::tanh(d);
    for (auto& v : x.s) v = std::tanh(v * d) * norm;
}

void HardClip(Signal& x, float limit) {
    // The absolute value keeps the lower bound below the upper one, as std::clamp requires, when a
    // negative limit is passed.
    float l = std::abs(Safe(limit, 1.0f));
    for (auto& v : x.s) v = std::clamp(v, -l, l);
}

Signal Mix(const Signal& a, const Signal& b, float gainA, float gainB) {
    // Rates are compared only if both sides have samples, so an empty signal mixes with anything.
    // On a mismatch a comes back as it was, without gainA.
    if (!b.empty() && !a.empty() && a.rate != b.rate) {
        Log::Warning("synth: mix of {} Hz into {} Hz refused", b.rate, a.rate);
        return a;
    }
    Signal out(a.empty() ? b.rate : a.rate, std::max(a.size(), b.size()));
    for (size_t i = 0; i < a.size(); ++i) out[i] += a[i] * gainA;
    for (size_t i = 0; i < b.size(); ++i) out[i] += b[i] * gainB;
    return out;
}

void MixInto(Signal& dst, const Signal& src, float atSeconds, float gain) {
    if (src.empty()) return;
    if (dst.empty()) dst.rate = src.rate;
    if (src.rate != dst.rate) {
        Log::Warning("synth: mix of {} Hz into {} Hz refused", src.rate, dst.rate);
        return;
    }
    size_t at = SamplesFor(std::max(0.0f, Safe(atSeconds, 0.0f)), dst.rate);
    // The destination grows to hold the whole source: 50 samples placed at 100 need 150. It is
    // never shortened, and any gap before the start is silence.
    if (dst.size() < at + src.size()) dst.s.resize(at + src.size(), 0.0f);
    for (size_t i = 0; i < src.size(); ++i) dst[at + i] += src[i] * gain;
}

Signal Concat(const std::vector<Signal>& parts) {
    Signal out;
    bool first = true;
    for (const auto& p : parts) {
        if (p.empty()) continue;
        // The first part that has samples sets the rate the later ones must match; empty parts are
        // passed over before their rate is looked at.
        if (first) {
            out.rate = p.rate;
            first = false;
        } else if (p.rate != out.rate) {
            Log::Warning("synth: concatenation of {} Hz after {} Hz refused; part skipped", p.rate, out.rate);
            continue;
        }
        out.s.insert(out.s.end(), p.s.begin(), p.s.end());
    }
    return out;
}

float Peak(const Signal& x) {
    float p = 0;
    for (float v : x.s) p = std::max(p, std::abs(v));
    return p;
}

float Rms(const Signal& x) {
    if (x.empty()) return 0.0f;
    double sum = 0;
    for (float v : x.s) sum += static_cast<double>(v) * v;
    return static_cast<float>(std::sqrt(sum / static_cast<double>(x.size())));
}

void RemoveDc(Signal& x) {
    if (x.empty()) return;
    double mean = 0;
    for (float v : x.s) mean += v;
    auto m = static_cast<float>(mean / static_cast<double>(x.size()));
    for (auto& v : x.s) v -= m;
}

void Normalize(Signal& x, float peak) {
    float p = Peak(x);
    // Near-silence is left alone, as scaling it up would divide by almost zero.
    if (p <= 1e-9f) return;
    Gain(x, peak / p);
}

void FadeIn(Signal& x, float seconds) {
    size_t n = std::min(x.size(), SamplesFor(seconds, x.rate));
    // Gains are i / n, so four samples get 0, 0.25, 0.5 and 0.75, and full level comes with the
    // sample after the fade. With n = 0 the loop does not run, so nothing divides by zero. FadeOut
    // mirrors this from the end.
    for (size_t i = 0; i < n; ++i) x[i] *= static_cast<float>(i) / static_cast<float>(n);
}

void FadeOut(Signal& x, float seconds) {
    size_t n = std::min(x.size(), SamplesFor(seconds, x.rate));
    for (size_t i = 0; i < n; ++i) x[x.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(n);
}

void MakeLoop(Signal& x, float seconds) {
    size_t n = SamplesFor(seconds, x.rate);
    // Head and tail of n samples each must not overlap, hence the 2 * n.
    if (n == 0 || x.size() < 2 * n) {
        if (n > 0)
            Log::Warning("synth: a {:.3f} s signal is too short for a {:.3f} s loop seam", x.seconds(),
                         seconds);
        return;
    }
    // The last n samples are blended into the first n and then cut off, so 1000 samples with a
    // 100-sample seam leave 900. The new start begins close to the old sample at len, which is
    // what followed sample len - 1, so the wrap sounds continuous.
    size_t len = x.size() - n;
    // Linear gains keep the level of matching content (a steady tone) but dip on unrelated
    // noise; equal-power gains do the reverse. Measure how alike the two sides are and keep the
    // summed power steady for that.
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < n; ++i) {
        ab += static_cast<double>(x[i]) * x[len + i];
        aa += static_cast<double>(x[i]) * x[i];
        bb += static_cast<double>(x[len + i]) * x[len + i];
    }
    // Likeness of the two sides, from 0 for unrelated or opposed to 1 for the same shape. If
    // either side is silent it is taken as 1, giving a plain linear fade.
    double r = (aa > 0 && bb > 0) ? std::clamp(ab / std::sqrt(aa * bb), 0.0, 1.0) : 1.0;
    for (size_t i = 0; i < n; ++i) {
        double in = (static_cast<double>(i) + 0.5) / static_cast<double>(n);
        double out = 1.0 - in;
        // With r = 1 this is in + out = 1, so the gains stay linear. With r = 0 it is about 0.707
        // at the middle, raising both gains from 0.5 to 0.707, the equal-power value.
        double norm = std::sqrt(in * in + out * out + 2.0 * r * in * out);
        x[i] = static_cast<float>((x[i] * in + x[len + i] * out) / norm);
    }
    x.s.resize(len);
}

// ---- Sequencer -----------------------------------------------------------------------------

float TrackBeats(const Track& track) {
    float b = 0;
    // Negative lengths count as zero, just as in Sequence, so this total agrees with the time the
    // notes take up there.
    for (const auto& n : track.notes) b += std::max(0.0f, n.beats);
    return b;
}

namespace {
// Renders one note at full velocity. The drum voices have fixed lengths and ignore key and gate;
// seed matters to the snare and hat, whose noise comes from it. The tone voice uses the
// instrument's wave, detune, filter and envelope.
Signal RenderHit(const Instrument& ins, float key, float gate, int rate, uint64_t seed) {
    switch (ins.voice) {
        case Voice::Kick: {
            Signal s = Sweep(Wave::Sine, ExpSweep(160.0f, 45.0f, 0.09f), 0.35f, 0.5f, rate);
            ApplyExpDecay(s, 0.09f, 0.001f);
            SoftClip(s, 1.5f);
            return s;
        }
        case Voice::Snare: {
            Signal n = WhiteNoise(0.25f, seed, rate);
            HighPass(n, 1200.0f);
            ApplyExpDecay(n, 0.055f, 0.001f);
            Signal t = Tone(Wave::Triangle, 190.0f, 0.25f, 0.5f, rate);
            ApplyExpDecay(t, 0.04f, 0.001f);
            return Mix(n, t, 0.8f, 0.5f);
        }
        case Voice::Hat: {
            Signal n = WhiteNoise(0.1f, seed, rate);
            // Filtering twice steepens the gentle slope of a one-pole filter and leaves mostly the
            // top end; the gain below makes up for some of the level lost.
            HighPass(n, 7000.0f);
            HighPass(n, 7000.0f);
            ApplyExpDecay(n, 0.018f, 0.0005f);
            Gain(n, 2.0f);
            return n;
        }
        case Voice::Tone:
            break;
    }
    float hz = MidiToHz(key);
    // The release is added to the gate so the envelope has room to fall to zero before the samples
    // end.
    float len = gate + ins.env.release;
    Signal s = Tone(ins.wave, hz, len, ins.pulseWidth, rate);
    if (ins.detuneCents != 0.0f) {
        // 1200 cents make an octave, so the second tone is slightly off pitch and beats against
        // the first.
        Signal d = Tone(ins.wave, hz * std::pow(2.0f, ins.detuneCents / 1200.0f), len, ins.pulseWidth, rate);
        s = Mix(s, d, 0.6f, 0.6f);
    }
    if (ins.lowPassHz > 0) LowPass(s, ins.lowPassHz);
    ApplyAdsr(s, ins.env, gate);
    return s;
}
}  // namespace

Signal Sequence(const std::vector<Track>& tracks, float bpm, bool loop, int rate) {
    bpm = std::clamp(Safe(bpm, 120.0f), 20.0f, 400.0f);
    // At 120 beats per minute a beat lasts 0.5 s. The longest track sets the output length, and
    // the clamp above keeps the division away from zero.
    const float spb = 60.0f / bpm;
    float beats = 0;
    for (const auto& t : tracks) beats = std::max(beats, TrackBeats(t));
    Signal out(rate, SamplesFor(beats * spb, rate));
    uint64_t seed = 1;
    for (const auto& track : tracks) {
        float at = 0;
        for (const auto& note : track.notes) {
            float dur = std::max(0.0f, note.beats) * spb;
            // A negative key is a rest: nothing is rendered, but the time still moves on by dur
            // below.
            if (note.key >= 0 && dur > 0) {
                // Each sounding note takes the next seed, so repeated drum hits differ from one
                // another while the whole sequence comes out the same on each run.
                Signal hit =
                    RenderHit(track.instrument, note.key, dur * track.instrument.legato, rate, seed++);
                float g = track.instrument.gain * note.velocity;
                size_t start = SamplesFor(at, rate);
                for (size_t i = 0; i < hit.size(); ++i) {
                    size_t j = start + i;
                    if (j >= out.size()) {
                        // A tail past the end extends the output when not looping. When looping it
                        // wraps to the start, so in 1000 samples index 1010 lands on 10 and the
                        // ring-out is heard across the seam. The empty check avoids a modulo by
                        // zero.
                        if (!loop || out.empty()) {
                            out.s.resize(j + 1, 0.0f);
                        } else {
                            j %= out.size();
                        }
                    }
                    out[j] += hit[i] * g;
                }
            }
            at += dur;
        }
    }
    return out;
}

// ---- Clips ---------------------------------------------------------------------------------

std::shared_ptr<AudioClip> ToClip(const Signal& x, std::string name) {
    return AudioClip::FromFloat(std::move(name), x.s, 1, x.rate);
}

std::shared_ptr<AudioClip> ToClip(const Signal& left, const Signal& right, std::string name) {
    if (left.rate != right.rate && !left.empty() && !right.empty()) {
        Log::Warning("synth: stereo clip '{}' refused: {} Hz and {} Hz sides; left side only", name,
                     left.rate, right.rate);
        return ToClip(left, std::move(name));
    }
    size_t n = std::max(left.size(), right.size());
    // Samples alternate left, right; the shorter side stays at zero to the end, so an empty side
    // becomes a silent channel.
    std::vector<float> inter(n * 2, 0.0f);
    for (size_t i = 0; i < left.size(); ++i) inter[2 * i] = left[i];
    for (size_t i = 0; i < right.size(); ++i) inter[2 * i + 1] = right[i];
    return AudioClip::FromFloat(std::move(name), inter, 2, left.empty() ? right.rate : left.rate);
}

Signal FromClip(const AudioClip& clip, int channel) {
    Signal out(clip.frequency(), clip.frames());
    for (size_t i = 0; i < out.size(); ++i) out[i] = clip.Sample(i, channel);
    return out;
}

}  // namespace rov::synth
