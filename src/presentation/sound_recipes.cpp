/*
 * Synthesizes the game's sounds and music in code and offers them to the sound bank by name. Each
 * recipe generates tones or noise at the rate R, shapes them with filters and envelopes, mixes the
 * layers, and ends by normalizing the level and converting to a clip. Noise and random choices are
 * drawn from the seed, so a recipe repeats for the same seed. All pairs the names with the
 * recipes, Install hands that list to SoundBank, and EnsureInstalled does so only if Install has
 * not run yet.
 */
#include "presentation/sound_recipes.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "platform/audio/sound_bank.h"
#include "platform/audio/synth.h"
#include "platform/core/log.h"
#include "platform/core/random.h"

namespace rov::sound_recipes {

using namespace synth;

namespace {
constexpr int R = kSampleRate;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Maps x from the range e0 to e1 onto 0 to 1 with a flat start and end, so curves built from it
// have no corners. A quarter of the way gives 0.0625 * 2.5 = 0.156 and halfway gives 0.5. The two
// edges must differ, because their difference is the divisor.
float Smoothstep(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// A signal read as a curve (for modulation by noise).
Curve FromSignal(const Signal& s, float scale, float offset) {
    // The curve keeps a reference to the signal, which must therefore outlive it. Times before the
    // start read the first sample and times past the end read the last one.
    return [&s, scale, offset](float t) {
        if (s.empty()) return offset;
        auto i = std::min(s.size() - 1, static_cast<size_t>(std::max(0.0f, t) * s.rate));
        return offset + scale * s[i];
    };
}

// One pop is a short noise crack over a falling sine thump; 150 Hz drops towards 67.5 Hz. They are
// clipped after mixing so that both distort together, and the level is left for the caller to
// normalize.
Signal PopSignal(uint64_t seed, float thumpHz, float length = 0.18f) {
    Signal crack = WhiteNoise(length, seed, R);
    LowPass(crack, 3000.0f);
    HighPass(crack, 150.0f);
    ApplyExpDecay(crack, 0.028f, 0.0008f);
    Signal thump = Sweep(Wave::Sine, ExpSweep(thumpHz, thumpHz * 0.45f, 0.06f), length, 0.5f, R);
    ApplyExpDecay(thump, 0.04f, 0.0008f);
    Signal s = Mix(crack, thump, 2.4f, 0.7f);
    SoftClip(s, 3.0f);
    FadeOut(s, 0.01f);
    return s;
}

// The octave partial gets a decay of its own at half of tau and then shares the common one, so it
// dies away before the fundamental and the tone mellows as it rings. A brightness of 0 leaves a
// plain sine.
Signal Ping(float hz, float seconds, float tau, float brightness = 0.25f) {
    Signal s = Tone(Wave::Sine, hz, seconds, 0.5f, R);
    if (brightness > 0) {
        Signal h = Tone(Wave::Sine, hz * 2.0f, seconds, 0.5f, R);
        ApplyExpDecay(h, tau * 0.5f, 0.001f);
        s = Mix(s, h, 1.0f, brightness);
    }
    ApplyExpDecay(s, tau, 0.002f);
    return s;
}
// The engine loops' length and pitch. The whole pattern repeats every two firings (the uneven
// lope), so a loop holds a whole number of those (about a second's worth) and every harmonic ends
// exactly where it began: the pitch is moved that little. `seconds` adds the seam MakeLoop blends.
struct EngineLoopFit {
    float f;        ///< firing rate actually used, Hz
    float seconds;  ///< length to render, s
};
constexpr float kEngineLoopSeam = 0.06f;  ///< s
EngineLoopFit FitEngineLoop(float baseHz) {
    // A value that is not finite is replaced before the clamp, since NaN compares false with both
    // limits and would pass straight through.
    float f = std::clamp(std::isfinite(baseHz) ? baseHz : 52.0f, 20.0f, 400.0f);
    const float target = 1.0f;
    int cycles = std::max(1, static_cast<int>(std::lround(target * f / 2.0f)));
    // For 45 Hz, 22.5 pairs of firings round to 23, which last 46 / 45 = 1.022 s. That length is
    // rounded to whole samples, and the rate is then worked out again from it so that the 23 pairs
    // fill it exactly.
    auto loopLen = static_cast<size_t>(std::lround(cycles * 2.0 * R / f));
    f = static_cast<float>(cycles * 2.0 * R / static_cast<double>(loopLen));
    float seconds = static_cast<float>(static_cast<double>(loopLen + SamplesFor(kEngineLoopSeam, R)) / R);
    return {f, seconds};
}
}  // namespace

std::shared_ptr<AudioClip> EngineHumLoop(float baseHz, uint64_t seed) {
    const EngineLoopFit fit = FitEngineLoop(baseHz);
    const float f = fit.f, seconds = fit.seconds, seam = kEngineLoopSeam;

    std::vector<float> amps(36);
    // The harmonic number is k + 1. The 1st comes out near 1.0 and the 5th near 0.56, while the
    // 9th rises again to 0.33 * 2.5 = 0.83.
    for (size_t k = 0; k < amps.size(); ++k) {
        float h = static_cast<float>(k + 1);
        // Slowly falling harmonics with a bump around the 7th-11th: the exhaust's throaty
        // resonance, and what carries the hum on small speakers that cannot play the fundamental.
        amps[k] = std::pow(h, -0.5f) * (1.0f + 1.5f * std::exp(-std::pow((h - 9.0f) / 3.0f, 2.0f)));
    }
    Signal body = Harmonics(f, amps, seconds, R);
    // Built on half the firing rate with the even partials at zero, so its tones fall between
    // those of the body. At 52 Hz they are 26, 78 and 130 Hz, and this is what makes the pattern
    // repeat every second firing.
    Signal lope = Harmonics(f / 2.0f, {0.3f, 0.0f, 0.25f, 0.0f, 0.12f}, seconds, R);

    // Combustion rasp: noise bursts in time with the firings.
    Signal rasp = WhiteNoise(seconds, seed, R);
    BandPass(rasp, 500.0f, 0.9f);
    for (size_t i = 0; i < rasp.size(); ++i) {
        double ph = kTwoPi * f * static_cast<double>(i) / R;
        auto p = static_cast<float>(0.5 + 0.5 * std::cos(ph));
        // The gate is 1 at each firing and 0 midway between two. Cubing narrows the burst: a
        // quarter of the way round, 0.5 becomes 0.125.
        rasp[i] *= p * p * p;
    }
    Normalize(rasp, 1.0f);
    Signal wobble = SmoothNoise(seconds, 6.0f, seed + 1, R);

    Signal s = Mix(body, lope, 1.0f, 1.0f);
    Normalize(s, 1.0f);
    s = Mix(s, rasp, 1.0f, 0.22f);
    for (size_t i = 0; i < s.size(); ++i) s[i] *= 1.0f + 0.06f * wobble[i];
    LowPass(s, 2600.0f);
    SoftClip(s, 1.8f);
    // The seam is blended after the low-pass, whose state runs from sample to sample and would
    // otherwise treat the two joined ends differently. Normalizing comes last so that the peak is
    // set on the finished loop.
    MakeLoop(s, seam);
    RemoveDc(s);
    Normalize(s, 0.8f);
    return ToClip(s, "EngineHum");
}

std::shared_ptr<AudioClip> EngineLoadLoop(float baseHz, uint64_t seed) {
    // Whole cycles of the firing pattern, as the hum, so the loop is seamless at any pitch.
    const EngineLoopFit fit = FitEngineLoop(baseHz);
    const float f = fit.f, seconds = fit.seconds, seam = kEngineLoopSeam;

    // The partials follow the pitch: the strongest one (the 5th) is what the ear hears rise.
    std::vector<float> amps(24);
    for (size_t k = 0; k < amps.size(); ++k) {
        float h = static_cast<float>(k + 1);
        // The bump is centred on the 5th partial, which gets about 1.08 against 0.25 for the
        // fundamental. At 52 Hz that puts the weight at 260 Hz.
        amps[k] = 0.25f * std::pow(h, -0.7f) + std::exp(-std::pow((h - 5.0f) / 1.6f, 2.0f));
    }
    Signal body = Harmonics(f, amps, seconds, R);
    // Intake roar and valve chatter: noise gated by the firings, a little brighter than the hum's.
    Signal rasp = WhiteNoise(seconds, seed, R);
    BandPass(rasp, 1400.0f, 1.2f);
    for (size_t i = 0; i < rasp.size(); ++i) {
        double ph = kTwoPi * f * static_cast<double>(i) / R;
        auto p = static_cast<float>(0.5 + 0.5 * std::cos(ph));
        // Squared where the hum uses a cube, so the noise stays open longer around each firing:
        // 0.25 instead of 0.125 a quarter of the way round.
        rasp[i] *= p * p;
    }
    Normalize(body, 1.0f);
    Normalize(rasp, 1.0f);
    Signal s = Mix(body, rasp, 1.0f, 0.18f);
    // Clipping adds new high partials, so the low-pass follows it here to trim them.
    SoftClip(s, 2.2f);
    LowPass(s, 4200.0f);
    MakeLoop(s, seam);
    RemoveDc(s);
    Normalize(s, 0.8f);
    return ToClip(s, "EngineLoad");
}

std::shared_ptr<AudioClip> SkidLoop(uint64_t seed) {
    const float seconds = 1.3f, seam = 0.1f;
    Signal jitter = SmoothNoise(seconds, 9.0f, seed, R);
    // Both sweeps read the same jitter, with offset and depth doubled for the second. A jitter of
    // 0.5 gives 1015 and 2030 Hz, so the overtone stays exactly an octave up while the squeal
    // wavers.
    Signal squeal = Sweep(Wave::Triangle, FromSignal(jitter, 70.0f, 980.0f), seconds, 0.5f, R);
    Signal over = Sweep(Wave::Sine, FromSignal(jitter, 140.0f, 1960.0f), seconds, 0.5f, R);
    squeal = Mix(squeal, over, 1.0f, 0.35f);
    BandPass(squeal, 1100.0f, 2.5f);
    Signal scrub = WhiteNoise(seconds, seed + 1, R);
    BandPass(scrub, 2600.0f, 1.4f);
    Signal grain = SmoothNoise(seconds, 30.0f, seed + 2, R);
    // The grain only varies the level around 0.6, which keeps some scrub under the squeal where
    // the grain is near zero.
    for (size_t i = 0; i < scrub.size(); ++i) scrub[i] *= 0.6f + 0.4f * grain[i];
    Normalize(squeal, 1.0f);
    Normalize(scrub, 1.0f);
    Signal s = Mix(squeal, scrub, 0.7f, 0.45f);
    Signal swell = SmoothNoise(seconds, 3.0f, seed + 3, R);
    for (size_t i = 0; i < s.size(); ++i) s[i] *= 0.85f + 0.15f * swell[i];
    MakeLoop(s, seam);
    Normalize(s, 0.7f);
    return ToClip(s, "Skid");
}

std::shared_ptr<AudioClip> Pop(uint64_t seed) {
    Signal s = PopSignal(seed, 150.0f);
    Normalize(s, 0.9f);
    return ToClip(s, "Pop");
}

std::shared_ptr<AudioClip> Backfire(uint64_t seed) {
    Pcg32 rng(seed, 0xbacfULL);
    Signal s = Silence(0.05f, R);
    float at = 0.0f;
    const float gains[] = {1.0f, 0.7f, 0.9f, 0.6f, 0.8f};
    // Gaps are at most 0.19 s, so the fourth pop starts by 0.57 s and is always heard. The fifth
    // falls between 0.36 and 0.76 s and is dropped when it would start at 0.62 s or later. Each
    // pop has its own noise seed so that they do not sound like copies.
    for (int i = 0; i < 5 && at < 0.62f; ++i) {
        Signal p = PopSignal(seed * 31 + static_cast<uint64_t>(i), rng.Range(120.0f, 180.0f), 0.16f);
        MixInto(s, p, at, gains[i]);
        at += rng.Range(0.09f, 0.19f);
    }
    FadeOut(s, 0.01f);
    Normalize(s, 0.9f);
    return ToClip(s, "Backfire");
}

std::shared_ptr<AudioClip> BoostWhoosh(uint64_t seed) {
    const float seconds = 1.1f;
    Signal air = WhiteNoise(seconds, seed, R);
    BandPass(air, ExpSweep(350.0f, 3600.0f, 0.8f), 1.8f);
    Signal roar = Sweep(Wave::Saw, ExpSweep(90.0f, 260.0f, 0.9f), seconds, 0.5f, R);
    LowPass(roar, 900.0f);
    Normalize(air, 1.0f);
    Normalize(roar, 1.0f);
    Signal s = Mix(air, roar, 0.85f, 0.35f);
    // The release starts at 0.62 s and takes 0.45 s, so the sound has died away at 1.07 s, just
    // inside the 1.1 s rendered.
    ApplyAdsr(s, Adsr{0.08f, 0.25f, 0.75f, 0.45f}, 0.62f);
    SoftClip(s, 1.5f);
    Normalize(s, 0.85f);
    return ToClip(s, "Boost");
}

std::shared_ptr<AudioClip> CrashCrack(uint64_t seed) {
    const float seconds = 0.62f;
    Signal crack = WhiteNoise(0.03f, seed, R);
    HighPass(crack, 2000.0f);
    ApplyExpDecay(crack, 0.008f, 0.0003f);
    Signal thud = Sweep(Wave::Sine, ExpSweep(140.0f, 55.0f, 0.15f), 0.5f, 0.5f, R);
    ApplyExpDecay(thud, 0.1f, 0.001f);
    Signal crunch = WhiteNoise(0.4f, seed + 1, R);
    BandPass(crunch, 1500.0f, 0.8f);
    Signal rough = SmoothNoise(0.4f, 70.0f, seed + 2, R);
    // Taking the absolute value turns the slow noise into an uneven gate, which breaks the crunch
    // into irregular bursts.
    for (size_t i = 0; i < crunch.size(); ++i) crunch[i] *= std::abs(rough[i]);
    Normalize(crunch, 1.0f);
    ApplyExpDecay(crunch, 0.09f, 0.001f);
    // The peak is 1 before this gain, so everything above 0.2 is flattened at 0.6. The crunch
    // stays dense at first and thins out once the decay brings it under that level.
    Gain(crunch, 3.0f);
    HardClip(crunch, 0.6f);

    Signal s = Silence(seconds, R);
    MixInto(s, thud, 0.0f, 0.9f);
    MixInto(s, crunch, 0.0f, 0.8f);
    MixInto(s, crack, 0.0f, 1.2f);
    // Bits falling after the hit.
    Pcg32 rng(seed, 0xdeb5ULL);
    for (int i = 0; i < 7; ++i) {
        Signal bit = WhiteNoise(0.012f, seed + 10 + static_cast<uint64_t>(i), R);
        BandPass(bit, rng.Range(2200.0f, 4200.0f), 3.0f);
        ApplyExpDecay(bit, 0.004f, 0.0002f);
        Normalize(bit, 1.0f);
        float at = rng.Range(0.06f, 0.55f);
        // Later fragments are quieter: one at 0.06 s gets a gain of 0.33 and one at 0.55 s gets
        // 0.16. The last can end at 0.562 s, before the closing fade begins at 0.57 s.
        MixInto(s, bit, at, 0.35f * (1.0f - at));
    }
    SoftClip(s, 2.0f);
    FadeOut(s, 0.05f);
    Normalize(s, 0.95f);
    return ToClip(s, "Crash");
}

std::shared_ptr<AudioClip> CoinChime() {
    auto note = [](float hz, float len, float tau) {
        Signal sine = Tone(Wave::Sine, hz, len, 0.5f, R);
        Signal sq = Tone(Wave::Square, hz, len, 0.5f, R);
        LowPass(sq, 5000.0f);
        Signal s = Mix(sine, sq, 0.7f, 0.3f);
        ApplyExpDecay(s, tau, 0.002f);
        return s;
    };
    Signal s = Silence(0.5f, R);
    // This note lasts until 0.09 s and the next starts at 0.075 s, so they overlap by 15 ms and
    // leave no gap. The short fade prevents a click where the note is cut.
    Signal first = note(987.77f, 0.09f, 0.2f);  // B5, cut short by the second
    FadeOut(first, 0.006f);
    MixInto(s, first, 0.0f, 1.0f);
    MixInto(s, note(1318.5f, 0.42f, 0.16f), 0.075f, 1.0f);  // E6
    // Body under the bell: a soft low knock, and a shimmer an octave up.
    Signal knock = Sweep(Wave::Sine, ExpSweep(420.0f, 200.0f, 0.05f), 0.12f, 0.5f, R);
    ApplyExpDecay(knock, 0.03f, 0.001f);
    MixInto(s, knock, 0.0f, 0.45f);
    MixInto(s, Ping(2637.0f, 0.3f, 0.08f, 0.0f), 0.09f, 0.25f);
    FadeOut(s, 0.03f);
    Normalize(s, 0.8f);
    return ToClip(s, "Coin");
}

std::shared_ptr<AudioClip> FuelGlug(uint64_t seed) {
    Pcg32 rng(seed, 0x6106ULL);
    Signal s = Silence(0.55f, R);
    const float gains[] = {1.0f, 0.85f, 0.7f};
    for (int i = 0; i < 3; ++i) {
        // Each bubble is about a tenth higher than the one before. The third centres on 1.2,
        // sweeping from 192 to 564 Hz, and the random part of 0.03 is too small to reverse the
        // rise.
        float lift = 1.0f + 0.1f * static_cast<float>(i) + rng.Range(-0.03f, 0.03f);
        Signal bubble = Sweep(Wave::Sine, ExpSweep(160.0f * lift, 470.0f * lift, 0.07f), 0.12f, 0.5f, R);
        ApplyAdsr(bubble, Adsr{0.006f, 0.05f, 0.5f, 0.045f}, 0.07f);
        Signal body = Tone(Wave::Triangle, 105.0f * lift, 0.12f, 0.5f, R);
        ApplyExpDecay(body, 0.04f, 0.003f);
        Signal g = Mix(bubble, body, 1.0f, 0.4f);
        // Starts are 0.16 s apart with up to 0.02 s of delay, and a bubble lasts 0.12 s. One is
        // therefore over by 0.14 s of its slot, before the next can begin.
        MixInto(s, g, 0.16f * static_cast<float>(i) + rng.Range(0.0f, 0.02f), gains[i]);
    }
    LowPass(s, 1800.0f);
    FadeOut(s, 0.02f);
    Normalize(s, 0.85f);
    return ToClip(s, "Fuel");
}

std::shared_ptr<AudioClip> GemSparkle(uint64_t seed) {
    // The four notes are gathered in their own buffer so that the echo can repeat them as a whole.
    // The random sparkles go straight into the final mix and are not echoed.
    Signal run = Silence(0.6f, R);
    const float keys[] = {96, 100, 103, 108};  // C7 E7 G7 C8
    for (int i = 0; i < 4; ++i) MixInto(run, Ping(MidiToHz(keys[i]), 0.45f, 0.14f, 0.15f), 0.045f * i, 0.8f);
    Signal s = Silence(0.85f, R);
    MixInto(s, run, 0.0f, 1.0f);
    MixInto(s, run, 0.17f, 0.35f);  // a faint echo
    Pcg32 rng(seed, 0x6e3ULL);
    for (int i = 0; i < 12; ++i) {
        MixInto(s, Ping(rng.Range(5000.0f, 8000.0f), 0.06f, 0.015f, 0.0f), rng.Range(0.04f, 0.6f), 0.18f);
    }
    FadeOut(s, 0.06f);
    Normalize(s, 0.8f);
    return ToClip(s, "Gem");
}

std::shared_ptr<AudioClip> GodModeShimmer(uint64_t seed) {
    const float seconds = 1.5f;
    Signal chord = Silence(seconds, R);
    const float keys[] = {72, 76, 79, 83, 88};
    for (size_t i = 0; i < std::size(keys); ++i) {
        // The vibrato runs from 5.0 to 6.6 Hz across the five voices, so they drift against each
        // other and the chord shimmers.
        float rate = 5.0f + 0.4f * static_cast<float>(i);
        Signal v = Sweep(Wave::Saw, Vibrato(Constant(MidiToHz(keys[i])), rate, 0.15f), seconds, 0.5f, R);
        MixInto(chord, v, 0.0f, 0.25f);
    }
    LowPass(chord, ExpSweep(600.0f, 5000.0f, 1.2f));
    // The level swings between 0.5 and 1.0 nine times a second.
    ApplyEnvelope(chord,
                  [](float t) { return 0.75f + 0.25f * static_cast<float>(std::sin(kTwoPi * 9.0 * t)); });
    Signal rise = Sweep(Wave::Sine, ExpSweep(500.0f, 2000.0f, 1.4f), seconds, 0.5f, R);
    Signal air = WhiteNoise(seconds, seed, R);
    BandPass(air, ExpSweep(2000.0f, 7000.0f, 1.4f), 3.0f);
    Normalize(chord, 1.0f);
    Normalize(air, 1.0f);
    Signal s = Mix(chord, rise, 1.0f, 0.2f);
    s = Mix(s, air, 1.0f, 0.12f);
    ApplyAdsr(s, Adsr{0.15f, 0.3f, 0.7f, 0.48f}, 1.0f);
    Normalize(s, 0.8f);
    return ToClip(s, "GodMode");
}

std::shared_ptr<AudioClip> Slide(uint64_t seed) {
    const float seconds = 0.65f;
    Curve pitch = Vibrato(ExpSweep(450.0f, 1500.0f, 0.55f), 7.0f, 0.25f);
    Signal tone = Sweep(Wave::Sine, pitch, seconds, 0.5f, R);
    Signal breath = WhiteNoise(seconds, seed, R);
    // The noise band follows the same pitch curve as the tone, so the breath rises with the
    // whistle and the two are heard as one sound.
    BandPass(breath, pitch, 6.0f);
    Normalize(breath, 1.0f);
    Signal s = Mix(tone, breath, 1.0f, 0.15f);
    ApplyAdsr(s, Adsr{0.03f, 0.1f, 0.85f, 0.09f}, 0.55f);
    Normalize(s, 0.75f);
    return ToClip(s, "Slide");
}

std::shared_ptr<AudioClip> Dust(uint64_t seed) {
    const float seconds = 0.8f;
    Signal low = BrownNoise(seconds, seed, R);
    LowPass(low, 1200.0f);
    HighPass(low, 120.0f);
    // The second pass steepens the cut, because brown noise has most of its energy at the low end
    // and one pass would leave more of the rumble.
    HighPass(low, 120.0f);
    Normalize(low, 1.0f);
    Signal hiss = WhiteNoise(seconds, seed + 1, R);
    BandPass(hiss, ExpSweep(1600.0f, 600.0f, 0.6f), 0.8f);
    Normalize(hiss, 1.0f);
    Signal s = Mix(low, hiss, 1.0f, 0.6f);
    ApplyExpDecay(s, 0.22f, 0.04f);
    FadeOut(s, 0.05f);
    Normalize(s, 0.7f);
    return ToClip(s, "Dust");
}

std::shared_ptr<AudioClip> MooCall(int variant, uint64_t seed) {
    struct Shape {
        float base, seconds, rise, fall;
    };
    const Shape shapes[] = {
        {118.0f, 1.5f, 1.12f, 0.82f}, {92.0f, 1.9f, 1.06f, 0.78f}, {150.0f, 1.1f, 1.25f, 1.3f}};
    // The remainder of a negative number is negative, so 3 is added and the remainder taken again:
    // -1 gives 2 and 4 gives 1. The clip name uses the same formula.
    const Shape& sh = shapes[((variant % 3) + 3) % 3];
    const float len = sh.seconds;
    Signal jitter = SmoothNoise(len, 12.0f, seed, R);
    Curve contour = [sh, len](float t) {
        float u = t / len;
        float up = 1.0f + (sh.rise - 1.0f) * Smoothstep(0.0f, 0.3f, u);
        // Both rise and fall are relative to the base, so the rise is divided out here. The first
        // shape goes from 118 to 132 Hz and ends at 97 Hz; the third, with a fall of 1.3, ends at
        // 195 Hz, above its peak of 187.5.
        float down = 1.0f + (sh.fall / sh.rise - 1.0f) * Smoothstep(0.65f, 1.0f, u);
        return sh.base * up * down;
    };
    // The curve owns a copy of the contour but only refers to the jitter, so it must not be used
    // once this function has returned. The index is capped at the last sample for times at the
    // very end.
    Curve pitch = [contour = Vibrato(contour, 5.0f, 0.18f), &jitter](float t) {
        auto i = std::min(jitter.size() - 1, static_cast<size_t>(t * jitter.rate));
        return contour(t) * (1.0f + 0.01f * jitter[i]);
    };
    Signal src = Sweep(Wave::Saw, pitch, len, 0.5f, R);
    Signal rough = Sweep(Wave::Square, pitch, len, 0.3f, R);
    src = Mix(src, rough, 1.0f, 0.3f);
    // The mouth opens from a hummed "m" to "oo", towards "aa", and closes again.
    Curve f1 = [len](float t) {
        float u = t / len;
        // This resonance moves from 280 up to 620 Hz and back to 400 Hz, while the second goes
        // from 800 to 1100 and then 900 Hz.
        return 280.0f + 340.0f * Smoothstep(0.05f, 0.4f, u) - 220.0f * Smoothstep(0.6f, 1.0f, u);
    };
    Curve f2 = [len](float t) {
        float u = t / len;
        return 800.0f + 300.0f * Smoothstep(0.05f, 0.4f, u) - 200.0f * Smoothstep(0.6f, 1.0f, u);
    };
    // The filters change a signal in place, so each parallel band needs its own copy of the
    // source.
    Signal a = src, b = src, c = src, hum = src;
    BandPass(a, f1, 5.0f);
    BandPass(b, f2, 6.0f);
    BandPass(c, 2500.0f, 8.0f);
    LowPass(hum, 320.0f);
    ApplyEnvelope(hum, [len](float t) { return 1.0f - Smoothstep(0.0f, 0.25f * len, t); });
    Signal s = Mix(a, b, 1.0f, 0.5f);
    s = Mix(s, c, 1.0f, 0.15f);
    s = Mix(s, hum, 1.0f, 0.5f);
    // The release takes 0.35 s and starts that long before the end, so each variant closes exactly
    // at its own length.
    ApplyAdsr(s, Adsr{0.18f, 0.2f, 0.85f, 0.35f}, len - 0.35f);
    SoftClip(s, 1.3f);
    Normalize(s, 0.85f);
    return ToClip(s, "Moo" + std::to_string(((variant % 3) + 3) % 3));
}

std::shared_ptr<AudioClip> PurchaseFanfare(uint64_t seed) {
    Signal s = Silence(1.0f, R);
    // The till: a short bright noise, a bell and a low thunk of the drawer.
    Signal click = WhiteNoise(0.02f, seed, R);
    HighPass(click, 3000.0f);
    ApplyExpDecay(click, 0.006f, 0.0003f);
    MixInto(s, click, 0.0f, 0.6f);
    Signal thunk = Sweep(Wave::Sine, ExpSweep(180.0f, 70.0f, 0.12f), 0.25f, 0.5f, R);
    ApplyExpDecay(thunk, 0.07f, 0.001f);
    MixInto(s, thunk, 0.0f, 0.7f);
    MixInto(s, Ping(MidiToHz(96), 0.6f, 0.22f, 0.3f), 0.02f, 0.45f);
    // A rising major arpeggio that ends on a held chord.
    const float keys[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) {
        Signal n = Tone(Wave::Square, MidiToHz(keys[i]), 0.5f, 0.3f, R);
        LowPass(n, 3500.0f);
        Signal sine = Tone(Wave::Sine, MidiToHz(keys[i]), 0.5f, 0.5f, R);
        n = Mix(n, sine, 0.4f, 0.8f);
        ApplyAdsr(n, Adsr{0.005f, 0.12f, 0.55f, 0.2f}, 0.26f);
        // The notes start at 0.1, 0.17, 0.24 and 0.31 s and each sounds for 0.46 s. The first is
        // still ringing when the last enters, which is how the arpeggio becomes a chord.
        MixInto(s, n, 0.1f + 0.07f * i, 0.5f);
    }
    Pcg32 rng(seed, 0x5a1eULL);
    for (int i = 0; i < 8; ++i)
        MixInto(s, Ping(rng.Range(4000.0f, 7500.0f), 0.08f, 0.02f, 0.0f), rng.Range(0.3f, 0.8f), 0.12f);
    FadeOut(s, 0.08f);
    SoftClip(s, 1.4f);
    Normalize(s, 0.85f);
    return ToClip(s, "Purchase");
}

std::shared_ptr<AudioClip> StartupSting(uint64_t seed) {
    const float seconds = 1.6f;
    Signal s = Silence(seconds, R);
    // A revving engine swoop under a bright brass-like chord, and a kick to land it.
    Signal rev = Sweep(Wave::Saw, ExpSweep(70.0f, 220.0f, 0.5f), 0.7f, 0.5f, R);
    LowPass(rev, 1200.0f);
    ApplyAdsr(rev, Adsr{0.05f, 0.2f, 0.6f, 0.25f}, 0.45f);
    MixInto(s, rev, 0.0f, 0.35f);
    const float keys[] = {60, 64, 67, 72, 76};
    for (auto key : keys) {
        Signal v = Sweep(Wave::Saw, Vibrato(Constant(MidiToHz(key)), 5.5f, 0.08f), 1.1f, 0.5f, R);
        LowPass(v, ExpSweep(900.0f, 4000.0f, 0.15f));
        ApplyAdsr(v, Adsr{0.02f, 0.25f, 0.55f, 0.5f}, 0.55f);
        // Chord, kick and crash all enter at 0.42 s, just before the engine swoop starts its
        // release at 0.45 s, so the swoop leads into the hit without a gap.
        MixInto(s, v, 0.42f, 0.22f);
    }
    Signal kick = Sweep(Wave::Sine, ExpSweep(150.0f, 45.0f, 0.12f), 0.35f, 0.5f, R);
    ApplyExpDecay(kick, 0.09f, 0.001f);
    MixInto(s, kick, 0.42f, 0.9f);
    Signal crash = WhiteNoise(0.9f, seed, R);
    HighPass(crash, 4000.0f);
    ApplyExpDecay(crash, 0.25f, 0.001f);
    MixInto(s, crash, 0.42f, 0.18f);
    FadeOut(s, 0.1f);
    SoftClip(s, 1.3f);
    Normalize(s, 0.85f);
    return ToClip(s, "Sting");
}

std::shared_ptr<AudioClip> MusicTheme(uint64_t /*seed*/) {
    // Adds one bar of key and length pairs in beats, with a key of -1 where the part rests. The
    // lengths in each call add up to 4 and nothing here checks that, so a wrong sum would shift
    // the rest of that track against the others.
    auto bar = [](std::vector<Note>& out, std::initializer_list<std::pair<float, float>> notes) {
        for (auto [k, b] : notes) out.push_back(Note{k, b, 1.0f});
    };
    Track lead;
    lead.instrument = Instrument{Voice::Tone, Wave::Square, 0.25f, Adsr{0.005f, 0.1f, 0.5f, 0.08f},
                                 0.4f,        4500.0f,      0.85f, 6.0f};
    bar(lead.notes, {{72, .5f}, {76, .5f}, {79, .5f}, {84, .5f}, {83, .5f}, {79, .5f}, {76, 1}});
    bar(lead.notes, {{76, .5f}, {72, .5f}, {69, .5f}, {72, .5f}, {76, 1}, {74, 1}});
    bar(lead.notes, {{77, .5f}, {81, .5f}, {84, .5f}, {81, .5f}, {77, .5f}, {76, .5f}, {74, 1}});
    bar(lead.notes, {{79, 1}, {74, .5f}, {79, .5f}, {83, 1}, {-1, 1}});
    bar(lead.notes, {{84, .5f}, {83, .5f}, {84, .5f}, {79, .5f}, {76, .5f}, {79, .5f}, {84, 1}});
    bar(lead.notes, {{81, .5f}, {79, .5f}, {76, .5f}, {72, .5f}, {76, 1}, {81, 1}});
    bar(lead.notes, {{77, .5f}, {79, .5f}, {81, .5f}, {84, .5f}, {86, 1}, {84, .5f}, {81, .5f}});
    bar(lead.notes, {{79, 1}, {83, 1}, {86, .5f}, {83, .5f}, {79, 1}});

    Track bass;
    bass.instrument = Instrument{Voice::Tone, Wave::Triangle, 0.5f, Adsr{0.005f, 0.15f, 0.7f, 0.05f},
                                 0.3f,        0.0f,           0.8f, 0.0f};
    const float roots[] = {48, 45, 41, 43, 48, 45, 41, 43};  // C Am F G, twice
    // Each bar uses only the root, its fifth and its octave, so the one pattern fits the minor
    // chord as well as the major ones. A root of 48 gives 48, 60, 48, 55, 60, 55.
    for (float r : roots)
        bar(bass.notes, {{r, 1}, {r + 12, .5f}, {r, .5f}, {r + 7, 1}, {r + 12, .5f}, {r + 7, .5f}});

    Track kick, snare, hat;
    kick.instrument.voice = Voice::Kick;
    kick.instrument.gain = 0.55f;
    snare.instrument.voice = Voice::Snare;
    snare.instrument.gain = 0.28f;
    hat.instrument.voice = Voice::Hat;
    hat.instrument.gain = 0.12f;
    for (int b = 0; b < 8; ++b) {
        bar(kick.notes, {{36, 1}, {-1, 1}, {36, 1.5f}, {36, .5f}});
        bar(snare.notes, {{-1, 1}, {38, 1}, {-1, 1}, {38, 1}});
        // Eight half-beat strokes fill the bar, with those between the beats softened to 0.6.
        for (int i = 0; i < 8; ++i) hat.notes.push_back(Note{42, .5f, i % 2 ? 0.6f : 1.0f});
    }
    // Every track holds 8 bars of 4 beats, so at 126 beats a minute the theme runs 32 * 60 / 126 =
    // 15.2 s.
    Signal s = Sequence({lead, bass, kick, snare, hat}, 126.0f, true, R);
    Normalize(s, 0.85f);
    return ToClip(s, "Theme");
}

}  // namespace rov::sound_recipes

namespace rov::sound_recipes {

// The entries are functions, so building the list renders no audio. Each name equals the one its
// recipe gives the clip, and it is the key that code asking the bank for a sound must use.
std::vector<std::pair<std::string, SoundRecipe>> All() {
    return {
        {"EngineHum", [] { return EngineHumLoop(); }},
        {"EngineLoad", [] { return EngineLoadLoop(); }},
        {"Purchase", [] { return PurchaseFanfare(); }},
        {"Sting", [] { return StartupSting(); }},
        {"Skid", [] { return SkidLoop(); }},
        {"Theme", [] { return MusicTheme(); }},
        {"Pop", [] { return Pop(); }},
        {"Backfire", [] { return Backfire(); }},
        {"Boost", [] { return BoostWhoosh(); }},
        {"Crash", [] { return CrashCrack(); }},
        {"Coin", [] { return CoinChime(); }},
        {"Fuel", [] { return FuelGlug(); }},
        {"Gem", [] { return GemSparkle(); }},
        {"GodMode", [] { return GodModeShimmer(); }},
        {"Slide", [] { return Slide(); }},
        {"Dust", [] { return Dust(); }},
        {"Moo0", [] { return MooCall(0); }},
        {"Moo1", [] { return MooCall(1); }},
        {"Moo2", [] { return MooCall(2); }},
    };
}

namespace {
bool gInstalled = false;
}  // namespace

// Hands the list over on every call, replacing what was set before, whereas EnsureInstalled does
// nothing once the flag is set.
void Install() {
    SoundBank::SetRecipes(All());
    gInstalled = true;
}

void EnsureInstalled() {
    if (!gInstalled) Install();
}

}  // namespace rov::sound_recipes
