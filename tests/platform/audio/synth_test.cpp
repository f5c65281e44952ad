/*
 * Checks the synthesis code by measuring what it makes: signals are generated with known settings,
 * then their zero crossings, level, peak or single samples are compared with values worked out by
 * hand. Raw float signals come first, through oscillators, envelopes, filters, loops, noise and
 * mixing. The sequencer and the conversion to 16-bit clips build on those. The sound bank test
 * works on state shared by the whole process, so it puts the cache switch back and leaves an empty
 * recipe set behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/core.h"
#include "platform/core/recipe_cache.h"
#include "support/signal_probes.h"

using namespace rov;
using namespace rov::synth;
using namespace rov::testing;

namespace {

// Counts sign flips between neighbours in [from, to), with the end clamped so that the default
// covers the whole signal. Zero counts as positive, so a sample of exactly 0 between a negative
// and a positive one adds no second flip. A plain periodic wave flips twice a cycle: 440 Hz for
// one second gives about 880.
int SignChanges(const Signal& x, size_t from = 0, size_t to = SIZE_MAX) {
    int n = 0;
    to = std::min(to, x.size());
    for (size_t i = from + 1; i < to; ++i)
        if ((x[i - 1] < 0) != (x[i] < 0)) ++n;
    return n;
}

TEST(SynthOscillator, FrequencyByZeroCrossings) {
    struct Case {
        Wave wave;
        float hz, pulseWidth;
    } cases[] = {
        {Wave::Sine, 440.0f, 0.5f},   {Wave::Sine, 61.0f, 0.5f}, {Wave::Square, 1000.0f, 0.5f},
        {Wave::Square, 250.0f, 0.2f}, {Wave::Saw, 220.0f, 0.5f}, {Wave::Triangle, 3000.0f, 0.5f},
    };
    for (auto c : cases) {
        // The 0.2 pulse width is the hard case. A plain pulse between -1 and 1 would average 0.6
        // away from zero, so it passes the mean check only if that offset is taken out, and the
        // peak check only if the result still fits the range.
        Signal s = Tone(c.wave, c.hz, 1.0f, c.pulseWidth);
        EXPECT_EQ(s.size(), 44100u);
        EXPECT_NEAR(SignChanges(s), 2.0 * c.hz, 3) << static_cast<int>(c.wave) << " at " << c.hz;
        EXPECT_LE(Peak(s), 1.1f);
        // No sound of ours may carry a DC offset: it thumps when a clip starts and stops.
        double mean = 0;
        for (float v : s.s) mean += v;
        EXPECT_NEAR(mean / static_cast<double>(s.size()), 0.0, 0.02) << static_cast<int>(c.wave);
    }
}

TEST(SynthOscillator, SweepReachesItsTargetAndFrequencyChangesAreSmooth) {
    Signal s = Sweep(Wave::Sine, ExpSweep(200.0f, 800.0f, 0.5f), 1.0f);
    size_t tenth = s.size() / 10;
    // The window is 2205 samples, or 50 ms, so one flip more or less moves the rate by 20. A rise
    // from 200 to 800 Hz in 0.5 s multiplies the pitch by 4^0.1, about 1.149, in that time, which
    // gives a mean factor of about 1.07.
    EXPECT_NEAR(SignChanges(s, 0, tenth / 2) / 0.05, 2 * 200 * 1.07,
                40);  // ~214 Hz mean over the first 50 ms
    // The last tenth lies well past the 0.5 s sweep, so the pitch must be holding at the target
    // and not climbing on.
    EXPECT_NEAR(SignChanges(s, s.size() - tenth, s.size()) / 0.1, 2 * 800, 20);
    // A phase-continuous oscillator never jumps: no step bigger than the steepest slope of an 800 Hz sine.
    float maxStep = 2.0f * std::numbers::pi_v<float> * 800.0f / 44100.0f * 1.01f;
    for (size_t i = 1; i < s.size(); ++i) ASSERT_LE(std::abs(s[i] - s[i - 1]), maxStep) << i;
}

TEST(SynthEnvelope, AdsrShape) {
    // Attack 0.1 s, decay 0.2 s, sustain level 0.5, release 0.3 s. At t=0.2 the decay is half
    // done: 1 - 0.5 * 0.5 = 0.75. With the gate closing at 0.6, t=0.75 is halfway through the
    // release: 0.5 * 0.5 = 0.25.
    Adsr env{0.1f, 0.2f, 0.5f, 0.3f};
    struct Case {
        float t, gate, level;
    } cases[] = {
        {-1.0f, 0.6f, 0.0f},
        {0.0f, 0.6f, 0.0f},
        {0.05f, 0.6f, 0.5f},
        {0.1f, 0.6f, 1.0f},
        {0.2f, 0.6f, 0.75f},
        {0.3f, 0.6f, 0.5f},
        {0.5f, 0.6f, 0.5f},
        {0.75f, 0.6f, 0.25f},
        {0.9f, 0.6f, 0.0f},
        {5.0f, 0.6f, 0.0f},
        // Released during the attack: falls from where it had got to.
        {0.2f, 0.05f, 0.25f},
    };
    for (auto c : cases) EXPECT_NEAR(env.At(c.t, c.gate), c.level, 1e-5) << "t=" << c.t << " gate=" << c.gate;

    // At 1000 samples a second the index is the time in milliseconds, and on a signal of ones each
    // sample reads out the envelope's gain.
    Signal ones(1000, 1000);
    std::fill(ones.s.begin(), ones.s.end(), 1.0f);
    ApplyAdsr(ones, env, 0.6f);
    EXPECT_NEAR(ones[50], 0.5f, 1e-4);
    EXPECT_NEAR(ones[200], 0.75f, 1e-4);
    EXPECT_NEAR(ones[750], 0.25f, 1e-4);
    EXPECT_EQ(ones[950], 0.0f);
}

TEST(SynthEnvelope, ExponentialDecay) {
    Signal ones(1000, 2000);
    std::fill(ones.s.begin(), ones.s.end(), 1.0f);
    ApplyExpDecay(ones, 0.25f, 0.01f);
    EXPECT_EQ(ones[0], 0.0f);  // starts from silence: no click
    // The decay runs from time zero, not from the end of the 10 ms attack. Counting from the
    // attack's end would give exp(-0.96), about 0.383 instead of 0.368, which is outside the
    // tolerance.
    EXPECT_NEAR(ones[250], std::exp(-1.0f), 1e-3);
    EXPECT_NEAR(ones[500], std::exp(-2.0f), 1e-3);
    // The attack takes the first 10 samples, so the strict fall can only be asked for from sample
    // 11 on.
    for (size_t i = 11; i < ones.size(); ++i) ASSERT_LT(ones[i], ones[i - 1]);
}

TEST(SynthFilter, PassesAndStopsTheRightBands) {
    enum Kind { Low, High, Band };
    struct Case {
        Kind kind;
        float cutoff, tone, minGain, maxGain;
    } cases[] = {
        {Low, 1000.0f, 100.0f, 0.95f, 1.01f},   {Low, 1000.0f, 8000.0f, 0.0f, 0.15f},
        {High, 1000.0f, 8000.0f, 0.9f, 1.01f},  {High, 1000.0f, 80.0f, 0.0f, 0.1f},
        {Band, 1000.0f, 1000.0f, 0.93f, 1.01f}, {Band, 1000.0f, 250.0f, 0.0f, 0.12f},
        {Band, 1000.0f, 4000.0f, 0.0f, 0.12f},
    };
    // Gain is the level after the filter over the level before it. The band-pass probes at 250 and
    // 4000 Hz sit two octaves either side of the centre, so a response that leans to one side
    // shows up.
    for (auto c : cases) {
        Signal s = Tone(Wave::Sine, c.tone, 1.0f);
        float before = Rms(s);
        if (c.kind == Low) LowPass(s, c.cutoff);
        if (c.kind == High) HighPass(s, c.cutoff);
        if (c.kind == Band) BandPass(s, c.cutoff, 4.0f);
        // Skip the filter's settling time.
        Signal tail(s.rate, 0);
        // Drops the first 0.1 s. The level before may still be taken over the whole tone, because
        // a steady sine has the same RMS in both stretches.
        tail.s.assign(s.s.begin() + 4410, s.s.end());
        float gain = Rms(tail) / before;
        EXPECT_GE(gain, c.minGain) << c.kind << " " << c.cutoff << " on " << c.tone;
        EXPECT_LE(gain, c.maxGain) << c.kind << " " << c.cutoff << " on " << c.tone;
    }
}

TEST(SynthFilter, NarrowerBandPassIsMoreSelective) {
    auto gainAt = [](float q, float hz) {
        Signal s = Tone(Wave::Sine, hz, 0.5f);
        BandPass(s, 1000.0f, q);
        // A full-scale sine has an RMS of sqrt(0.5), so the quotient is the filter's gain at that
        // frequency.
        return Rms(s) / std::sqrt(0.5f);
    };
    EXPECT_LT(gainAt(10.0f, 1300.0f), gainAt(1.0f, 1300.0f) * 0.5f);
}

TEST(SynthLoop, SeamJoinsWithoutAJump) {
    // Smoothed noise: small steps inside, but its two ends are unrelated.
    Signal s = BrownNoise(1.0f, 5);
    LowPass(s, 400.0f);
    Normalize(s, 1.0f);
    Seam raw = SeamOf(s.s);
    // Without this the test could pass on a signal whose ends happened to meet already, and would
    // prove nothing about MakeLoop.
    ASSERT_GT(raw.join, 3 * raw.largestInside) << "the fixture needs ends that do not meet";
    size_t before = s.size();
    MakeLoop(s, 0.1f);
    // The seam is paid for in length: 0.1 s of the signal is blended into the rest, so 4410
    // samples go.
    EXPECT_EQ(s.size(), before - 4410);
    Seam looped = SeamOf(s.s);
    EXPECT_LE(looped.join, looped.largestInside);
}

TEST(SynthLoop, PeriodicContentIsLeftIntact) {
    // 100 Hz fits the 0.5 s that remains exactly: the crossfade must not change a sample.
    Signal s = Tone(Wave::Sine, 100.0f, 0.6f);
    Signal expect = Tone(Wave::Sine, 100.0f, 0.5f);
    // The seam is ten whole cycles and the remainder fifty, so the two blended stretches are the
    // same wave in phase. They give it back unchanged only if the fade weights add up to one;
    // equal-power weights would swell in the middle.
    MakeLoop(s, 0.1f);
    ASSERT_EQ(s.size(), expect.size());
    for (size_t i = 0; i < s.size(); ++i) ASSERT_NEAR(s[i], expect[i], 1e-3) << i;
}

TEST(SynthLoop, TooShortForTheSeamIsLeftAloneWithALogLine) {
    LogCapture logs;
    Signal s = Tone(Wave::Sine, 100.0f, 0.1f);
    MakeLoop(s, 0.2f);
    EXPECT_EQ(s.size(), 4410u);
    EXPECT_EQ(logs.Count("too short"), 1);
}

TEST(SynthNoise, DeterministicForASeed) {
    EXPECT_EQ(WhiteNoise(0.2f, 7).s, WhiteNoise(0.2f, 7).s);
    EXPECT_NE(WhiteNoise(0.2f, 7).s, WhiteNoise(0.2f, 8).s);
    EXPECT_EQ(SmoothNoise(0.2f, 10.0f, 7).s, SmoothNoise(0.2f, 10.0f, 7).s);
    // White noise spreads evenly; brown noise is dark.
    Signal w = WhiteNoise(1.0f, 3), b = BrownNoise(1.0f, 3);
    // Values spread evenly over -1 to 1 have an RMS of 1/sqrt(3), about 0.577.
    EXPECT_NEAR(Rms(w), 1.0 / std::sqrt(3.0), 0.02);
    // Ideal brown noise loses power with the square of frequency, 10,000 to 1 between these two,
    // so 100 leaves wide room for chance.
    EXPECT_GT(PowerAt(b, 50) / PowerAt(b, 5000), 100.0);
    EXPECT_LE(Peak(b), 1.0f);
}

TEST(SynthMix, MixConcatNormalizeAndFades) {
    Signal a = Tone(Wave::Sine, 100.0f, 0.5f), b = Tone(Wave::Sine, 200.0f, 0.25f);
    Signal m = Mix(a, b, 1.0f, 0.5f);
    EXPECT_EQ(m.size(), a.size());
    EXPECT_NEAR(m[1000], a[1000] + 0.5f * b[1000], 1e-6);
    // The shorter signal ended at sample 11025, so only the longer one is left here.
    EXPECT_NEAR(m[20000], a[20000], 1e-6);

    // The empty signal in the middle must add no samples and not disturb the join.
    Signal c = Concat({a, Signal{}, b});
    EXPECT_EQ(c.size(), a.size() + b.size());
    EXPECT_FLOAT_EQ(c[a.size() + 10], b[10]);

    Signal d;
    // Mixing into an empty signal at 0.5 s grows it: 22050 samples of silence, then the added
    // tone.
    MixInto(d, b, 0.5f, 2.0f);
    EXPECT_EQ(d.size(), 22050u + b.size());
    EXPECT_EQ(d[100], 0.0f);
    EXPECT_FLOAT_EQ(d[22050 + 10], 2.0f * b[10]);

    Normalize(m, 0.5f);
    EXPECT_NEAR(Peak(m), 0.5f, 1e-6);
    Signal silent = Silence(0.1f);
    // A peak of zero gives no usable scale factor, so silence has to come through as it is.
    Normalize(silent);
    EXPECT_EQ(Peak(silent), 0.0f);

    // A square wave sits near 1 or -1 between its edges, so its absolute value reads out the
    // fade's gain. Half a cycle is 441 samples, which puts samples 2000 and 20000 well clear of an
    // edge.
    Signal f = Tone(Wave::Square, 50.0f, 1.0f);
    FadeIn(f, 0.1f);
    FadeOut(f, 0.1f);
    EXPECT_EQ(f[0], 0.0f);
    EXPECT_LT(std::abs(f[f.size() - 1]), 1e-3f);
    EXPECT_NEAR(std::abs(f[2000]), 2000.0f / 4410.0f, 0.02f);
    EXPECT_NEAR(std::abs(f[20000]), 1.0f, 0.02f);

    LogCapture logs;
    Signal other(22050, 100);
    // Signals of different sample rates are not mixed: the first one's length comes back, with one
    // log line.
    EXPECT_EQ(Mix(a, other).size(), a.size());
    EXPECT_EQ(logs.Count("refused"), 1);
}

TEST(SynthMix, ClipsClampInsteadOfWrapping) {
    Signal s(1000, 4);
    s.s = {2.0f, -3.0f, 0.5f, std::nanf("")};
    auto clip = ToClip(s, "loud");
    // The scale is 32767 on both sides, so the lowest value is -32767. 0.5 gives 16383.5, which
    // rounds up to 16384, and a NaN becomes silence.
    EXPECT_EQ(clip->data(), (std::vector<int16_t>{32767, -32767, 16384, 0}));
    Signal d(1000, 3);
    d.s = {1.0f, -0.5f, 0.1f};
    SoftClip(d, 2.0f);
    EXPECT_NEAR(d[0], 1.0f, 1e-6);                                // full scale stays full scale
    EXPECT_NEAR(d[1], -std::tanh(1.0f) / std::tanh(2.0f), 1e-6);  // quieter parts are lifted
    EXPECT_GT(d[2], 0.1f);
    HardClip(d, 0.5f);
    EXPECT_EQ(d[0], 0.5f);
}

TEST(SynthSequencer, LengthPitchAndLoopWrap) {
    Track t;
    t.instrument.wave = Wave::Sine;
    // Full sustain and a 0.4 s release make the end of a note easy to place: the tail lasts 0.4 s
    // past the gate.
    t.instrument.env = Adsr{0.001f, 0.0f, 1.0f, 0.4f};
    t.instrument.legato = 1.0f;
    t.notes = {{69, 2}, {-1, 2}};  // A4 for two beats, then a rest
    Signal once = Sequence({t}, 120.0f, false);
    Signal loop = Sequence({t}, 120.0f, true);
    EXPECT_EQ(loop.size(), 88200u);  // four beats at 120 bpm
    EXPECT_NEAR(SignChanges(loop, 0, 44100) / 1.0, 880, 4);
    // The note is held for 1 s and its release is over at 1.4 s, so from 1.5 s, sample 66150,
    // nothing may sound.
    EXPECT_LT(Peak(Slice(loop, 66150, loop.size())), 1e-6f);

    // A note running over the end: the one-off grows, the loop wraps its tail to the start.
    t.notes = {{-1, 3}, {69, 1}};
    once = Sequence({t}, 120.0f, false);
    loop = Sequence({t}, 120.0f, true);
    EXPECT_EQ(loop.size(), 88200u);
    EXPECT_GT(once.size(), 88200u);
    // The note starts at 1.5 s, is held up to the loop's end at 2 s and rings on for 0.4 s. In the
    // loop that tail is heard over the opening rest.
    EXPECT_GT(Rms(Slice(loop, 0, 4410)), 0.01f);
    EXPECT_EQ(once[100], 0.0f);
}

TEST(SynthClip, LengthRateAndChannels) {
    auto mono = ToClip(Tone(Wave::Sine, 440.0f, 0.5f, 0.5f, 22050), "m");
    EXPECT_EQ(mono->frames(), 11025u);
    EXPECT_EQ(mono->frequency(), 22050);
    EXPECT_DOUBLE_EQ(mono->length(), 0.5);
    EXPECT_EQ(mono->name(), "m");

    auto stereo = ToClip(Tone(Wave::Sine, 440.0f, 0.25f), Tone(Wave::Sine, 660.0f, 0.5f), "s");
    EXPECT_EQ(stereo->channels(), 2);
    EXPECT_EQ(stereo->frames(), 22050u);
    EXPECT_DOUBLE_EQ(stereo->length(), 0.5);
    EXPECT_EQ(stereo->Sample(20000, 0), 0.0f);  // the short side is padded
    // 660 Hz for half a second is 330 cycles, hence 660 flips.
    EXPECT_NEAR(SignChanges(FromClip(*stereo, 1)), 660, 3);
}

TEST(SynthClip, BadShapesAreRefusedAsEmptyClips) {
    struct Case {
        int channels, rate;
        size_t samples;
        size_t frames;
        const char* log;
    } cases[] = {
        {3, 44100, 30, 0, "3 channels"},
        {1, 10, 30, 0, "sample rate"},
        {2, 44100, 31, 15, "half stereo frame"},
        {1, 44100, 31, 31, nullptr},
    };
    for (auto c : cases) {
        LogCapture logs;
        // A bad channel count or rate still gives a clip, only without frames, so callers need no
        // null check here. An odd stereo count is milder: 31 samples keep 15 whole frames and drop
        // the last half.
        auto clip = AudioClip::FromPcm16("c", std::vector<int16_t>(c.samples, 100), c.channels, c.rate);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->frames(), c.frames) << c.channels << "/" << c.rate;
        EXPECT_EQ(logs.lines().size(), c.log ? 1u : 0u);
        if (c.log) {
            EXPECT_EQ(logs.Count(c.log), 1) << c.log;
        }
    }
}

// The bank: recipes handed in by name, each made on its first Get and only once.

TEST(SoundBankTest, MakesEachRecipeOnFirstGetAndOnlyOnce) {
    const bool cacheWas = RecipeCache::enabled();
    // The counters below are only meaningful if each make really runs its recipe, so no cached
    // result may stand in for it.
    RecipeCache::SetEnabled(false);
    int beeps = 0, boops = 0;
    // The recipes hold references to this test's counters, so the bank must not keep them after
    // the test returns. Setting another recipe list further down lets them go.
    SoundBank::SetRecipes({{"Beep",
                            [&] {
                                ++beeps;
                                return ToClip(Tone(Wave::Sine, 440.0f, 0.2f), "Beep");
                            }},
                           {"Boop", [&] {
                                ++boops;
                                return ToClip(Tone(Wave::Sine, 220.0f, 0.2f), "Boop");
                            }}});
    EXPECT_EQ(SoundBank::Names(), (std::vector<std::string>{"Beep", "Boop"}));
    EXPECT_TRUE(SoundBank::Has("Beep"));
    EXPECT_FALSE(SoundBank::IsMade("Beep"));
    EXPECT_EQ(beeps + boops, 0) << "nothing is made before it is asked for";

    auto beep = SoundBank::Get("Beep");
    ASSERT_NE(beep, nullptr);
    // The same pointer, not just an equal clip: callers share the one that was made.
    EXPECT_EQ(SoundBank::Get("Beep"), beep);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(boops, 0);
    EXPECT_TRUE(SoundBank::IsMade("Beep"));
    EXPECT_FALSE(SoundBank::IsMade("Boop"));

    // Clear drops the clips, not the recipes: the next Get makes it again.
    SoundBank::Clear();
    EXPECT_NE(SoundBank::Get("Beep"), nullptr);
    EXPECT_EQ(beeps, 2);

    LogCapture logs;
    EXPECT_EQ(SoundBank::Get("NoSuchSound"), nullptr);
    EXPECT_EQ(logs.Count("NoSuchSound"), 1);
    EXPECT_FALSE(SoundBank::Has("NoSuchSound"));

    // A new set replaces the old one and what was made from it.
    SoundBank::SetRecipes({{"Other", [] { return ToClip(Tone(Wave::Saw, 330.0f, 0.1f), "Other"); }}});
    EXPECT_FALSE(SoundBank::Has("Beep"));
    EXPECT_FALSE(SoundBank::IsMade("Beep"));
    EXPECT_EQ(SoundBank::Names(), std::vector<std::string>{"Other"});
    SoundBank::SetRecipes({});
    RecipeCache::SetEnabled(cacheWas);
}

}  // namespace
