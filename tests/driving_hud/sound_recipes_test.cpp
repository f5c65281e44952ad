// The game's synthesised sounds: each recipe makes a usable clip, loops join, the effects sound
// like what they stand for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/core.h"
#include "presentation/sound_recipes.h"
#include "support/signal_probes.h"

using namespace rov;
using namespace rov::synth;
using namespace rov::sound_recipes;
using namespace rov::testing;

namespace {

TEST(SoundRecipesTest, EveryNamedSoundBuildsIntoAUsableClip) {
    sound_recipes::Install();
    for (const auto& name : SoundBank::Names()) {
        auto clip = SoundBank::Get(name);
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_EQ(clip->name().empty(), false);
        EXPECT_GT(clip->length(), 0.1) << name;
        EXPECT_LT(clip->length(), 20.0) << name;
        Signal s = FromClip(*clip);
        EXPECT_GT(Rms(s), 0.03f) << name << " is nearly silent";
        EXPECT_LE(Peak(s), 0.96f) << name << " is clipping";
        EXPECT_EQ(SoundBank::Get(name), clip) << name << " should be cached";
    }
    LogCapture logs;
    EXPECT_EQ(SoundBank::Get("NoSuchSound"), nullptr);
    EXPECT_EQ(logs.Count("NoSuchSound"), 1);
    EXPECT_TRUE(SoundBank::Has("EngineHum"));
    EXPECT_FALSE(SoundBank::Has("NoSuchSound"));
}

TEST(SoundRecipesTest, LoopsJoinSeamlessly) {
    struct Case {
        std::shared_ptr<AudioClip> clip;
        bool steadyLevel;  // music starts on a beat, so only the sustained loops keep their level
    } cases[] = {{EngineHumLoop(40.0f), true},
                 {EngineHumLoop(52.0f), true},
                 {EngineHumLoop(77.7f), true},
                 {SkidLoop(), true},
                 {MusicTheme(), false}};
    for (const auto& [clip, steadyLevel] : cases) {
        std::vector<float> x = FromClip(*clip).s;
        Seam seam = SeamOf(x);
        EXPECT_LE(seam.join, seam.largestInside) << clip->name();
        // Nor does the level jump: the loudness of the last and first 50 ms match.
        if (!steadyLevel) continue;
        Signal all = FromClip(*clip);
        Signal head = Slice(all, 0, 2205), tail = Slice(all, all.size() - 2205, all.size());
        EXPECT_NEAR(Rms(head) / Rms(tail), 1.0, 0.35) << clip->name();
    }
}

TEST(SoundRecipesTest, EngineHumIsHarmonicOnItsBaseFrequency) {
    for (float base : {45.0f, 60.0f}) {
        Signal s = FromClip(*EngineHumLoop(base));
        double on = 0, off = 0;
        for (int k = 1; k <= 8; ++k) {
            on += PowerAt(s, base * k);
            off += PowerAt(s, base * (k + 0.25));
        }
        EXPECT_GT(on, 30 * off) << base;
        // Rich, not a plain tone: the upper harmonics carry real energy.
        double upper = 0;
        for (int k = 4; k <= 10; ++k) upper += PowerAt(s, base * k);
        EXPECT_GT(upper, 0.1 * PowerAt(s, base)) << base;
    }
}

TEST(SoundRecipesTest, CharacterOfTheEffects) {
    // Coin: a bright chime near 1.3 kHz; dust: a dull puff; crash: a sharp hit that dies away.
    Signal coin = FromClip(*CoinChime());
    EXPECT_GT(PowerAt(coin, 1318.5), 20 * PowerAt(coin, 400));
    Signal dust = FromClip(*Dust());
    EXPECT_GT(PowerAt(dust, 150) + PowerAt(dust, 300), 5 * (PowerAt(dust, 4000) + PowerAt(dust, 6000)));
    Signal crash = FromClip(*CrashCrack());
    size_t n = crash.size();
    EXPECT_GT(Rms(Slice(crash, 0, 4410)), 5 * Rms(Slice(crash, n - 8820, n)));
    // Every moo variant sits low, like a cow, and they differ.
    for (int v = 0; v < 3; ++v) {
        Signal moo = FromClip(*MooCall(v));
        double low = 0, high = 0;
        for (double f = 80; f < 1200; f += 20) low += PowerAt(moo, f);
        for (double f = 3000; f < 8000; f += 100) high += PowerAt(moo, f);
        EXPECT_GT(low, 20 * high) << v;
    }
    EXPECT_NE(MooCall(0)->length(), MooCall(1)->length());
    // The same seed makes the same sound.
    EXPECT_EQ(Backfire(5)->data(), Backfire(5)->data());
    EXPECT_NE(Backfire(5)->data(), Backfire(6)->data());
    EXPECT_EQ(MooCall(3)->data(), MooCall(0)->data());
    EXPECT_GT(n, 0u);
}

}  // namespace
