#pragma once
// The engine's general random generator: PCG32 with our own range mapping, so a seed gives the
// same sequence on every compiler and standard library.
#include <cstdint>

#include "platform/core/math.h"

namespace rov {

class Pcg32 {
  public:
    explicit Pcg32(uint64_t seed = 0x853c49e6748fea9bULL, uint64_t stream = 0xda3e39cb94b95bdbULL) {
        Seed(seed, stream);
    }
    void Seed(uint64_t seed, uint64_t stream = 0xda3e39cb94b95bdbULL) {
        state_ = 0;
        inc_ = (stream << 1u) | 1u;
        Next();
        state_ += seed;
        Next();
    }
    uint32_t Next() {
        uint64_t old = state_;
        state_ = old * 6364136223846793005ULL + inc_;
        auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
        auto rot = static_cast<uint32_t>(old >> 59u);
        return (xorshifted >> rot) | (xorshifted << ((~rot + 1u) & 31u));
    }
    // Uniform integer in [0, bound) without modulo bias.
    uint32_t Below(uint32_t bound) {
        if (bound <= 1) return 0;
        uint32_t threshold = (~bound + 1u) % bound;
        for (;;) {
            uint32_t r = Next();
            if (r >= threshold) return r % bound;
        }
    }
    // Integer in [minInclusive, maxExclusive); min when the range is empty.
    int Range(int minInclusive, int maxExclusive) {
        if (maxExclusive <= minInclusive) return minInclusive;
        auto span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
        return static_cast<int>(minInclusive + static_cast<int64_t>(Below(span)));
    }
    // Float in [min, max], both ends included.
    float Range(float min, float max) { return min + (max - min) * Value(); }
    // Float in [0, 1].
    float Value() { return static_cast<float>(Next() >> 8) / static_cast<float>((1u << 24) - 1); }

  private:
    uint64_t state_ = 0, inc_ = 0;
};

class Random {
  public:
    static void InitState(uint64_t seed) { Gen().Seed(seed); }
    static int Range(int minInclusive, int maxExclusive) { return Gen().Range(minInclusive, maxExclusive); }
    static float Range(float min, float max) { return Gen().Range(min, max); }
    static float value() { return Gen().Value(); }
    static Vector2 insideUnitCircle() {
        for (;;) {
            Vector2 v{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
            if (v.sqrMagnitude() <= 1.0f) return v;
        }
    }
    static Pcg32& Gen() {
        static Pcg32 gen;
        return gen;
    }
};

}  // namespace rov
