/*
 * A record whose Visit passes each field to the visitor by name, so one template serves const and
 * mutable records; FilledSample changes each default, so a field lost in a copy shows up under
 * operator==.
 */
#pragma once
// A record with one field of every kind the codec carries, and one added in format version 2.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/serial/record_codec.h"

struct Sample {
    static constexpr const char* kClassName = "Sample";
    static constexpr int kVersion = 2;

    bool flag = false;
    std::uint16_t small = 1;
    std::int32_t mid = 0;
    std::int64_t big = 0;
    float ratio = 0;
    std::optional<std::string> name;
    std::vector<bool> flags;
    std::vector<float> values;
    std::int32_t added = 42;  // since version 2

    template <class Self, class V>
    static void Visit(Self& r, V& v) {
        v("flag", r.flag);
        v("small", r.small);
        v("mid", r.mid);
        v("big", r.big);
        v("ratio", r.ratio);
        v("name", r.name);
        v("flags", r.flags);
        v("values", r.values);
        v("added", r.added, 2);
    }
    bool operator==(const Sample&) const = default;
};

inline Sample FilledSample() {
    Sample s;
    s.flag = true;
    s.small = 65535;
    s.mid = -2147483647 - 1;
    // This is 2^53 + 1, which a double cannot hold: a detour through one would give
    // 9007199254740992 and fail the comparison.
    s.big = 9007199254740993LL;
    s.ratio = 5.5f;
    s.name = "Rovanta";
    s.flags = {true, false, true};
    s.values = {0.1f, 2.0f, -3.25f};
    s.added = 7;
    return s;
}
