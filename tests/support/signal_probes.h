#pragma once
// Measuring synthesised signals in tests: the power of one frequency, a slice, a loop's seam.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/audio/synth.h"

namespace rov::testing {

using synth::Signal;

// Power of one frequency (Goertzel), normalised per sample.
inline double PowerAt(const Signal& x, double hz) {
    double w = 2.0 * std::numbers::pi * hz / x.rate;
    double c = 2.0 * std::cos(w), s1 = 0, s2 = 0;
    for (float v : x.s) {
        double s0 = v + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    double p = s1 * s1 + s2 * s2 - c * s1 * s2;
    return p / (static_cast<double>(x.size()) * static_cast<double>(x.size()));
}

inline Signal Slice(const Signal& x, size_t from, size_t to) {
    Signal out(x.rate, 0);
    out.s.assign(x.s.begin() + static_cast<long>(from),
                 x.s.begin() + static_cast<long>(std::min(to, x.size())));
    return out;
}

// How far the last sample is from the first, against the largest step inside the signal: a
// seamless loop joins no worse than it moves anyway.
struct Seam {
    float join, largestInside;
};
inline Seam SeamOf(const std::vector<float>& x) {
    Seam s{std::abs(x.front() - x.back()), 0.0f};
    for (size_t i = 1; i < x.size(); ++i)
        s.largestInside = std::max(s.largestInside, std::abs(x[i] - x[i - 1]));
    return s;
}

}  // namespace rov::testing
