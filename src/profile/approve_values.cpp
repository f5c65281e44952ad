/*
 * Keeps a scrambled copy of six profile values and compares it with the live ones on each Update.
 * Raw turns a value into 64 bits, Hide scrambles them and Approve stores the result; Matches
 * repeats the same path and compares. Code that changes a guarded value must approve it before the
 * next Update, or the profile is reset.
 */
#include "profile/approve_values.h"

#include <bit>
#include <random>

#include "platform/core/log.h"
#include "profile/new_player.h"

namespace rov {
namespace {
struct Factors {
    std::uint64_t multiplier;
    std::uint64_t offset;
};
// Drawn once per process: a saved game or a previous run tells nothing about them.
const Factors& ProcessFactors() {
    // Initialised once, on first use; the factors must then stay fixed, because shadows stored
    // earlier are compared with newly hidden values.
    static const Factors f = [] {
        std::random_device rd;
        auto draw = [&rd] { return (std::uint64_t{rd()} << 32) ^ std::uint64_t{rd()}; };
        Factors out{draw() | 1u, draw()};  // an odd multiplier is invertible, so no two values collide
        return out;
    }();
    return f;
}
}  // namespace

const char* ApproveValues::Name(Currency c) {
    switch (c) {
        case Currency::coins:
            return "coins";
        case Currency::gems:
            return "gems";
        case Currency::boost:
            return "boost";
        case Currency::godMode:
            return "godMode";
        case Currency::nov2Coins:
            return "nov2Coins";
        case Currency::dec2Coins:
            return "dec2Coins";
    }
    return "?";
}

std::uint64_t ApproveValues::Raw(Currency c, const NewPlayer& p) {
    switch (c) {
        case Currency::coins:
            return static_cast<std::uint64_t>(p.coins);
        case Currency::gems:
            return static_cast<std::uint64_t>(static_cast<std::int64_t>(p.gems));
        case Currency::boost:
            return static_cast<std::uint64_t>(static_cast<std::int64_t>(p.boost));
        case Currency::godMode:
            // Takes the bit pattern, not a rounded number: 5.0f becomes 0x40A00000, and a change
            // in the fraction shows too.
            return std::bit_cast<std::uint32_t>(p.godMode);
        case Currency::nov2Coins:
            return static_cast<std::uint64_t>(p.nov2Coins);
        case Currency::dec2Coins:
            return static_cast<std::uint64_t>(p.dec2Coins);
    }
    return 0;
}

std::uint64_t ApproveValues::Hide(std::uint64_t raw) {
    const Factors& f = ProcessFactors();
    // Unsigned arithmetic wraps at 64 bits, so overflow is well defined. With offset 10 and
    // multiplier 3, raw 5 gives 45.
    return (raw + f.offset) * f.multiplier;
}

void ApproveValues::ApproveAll(const NewPlayer& player) {
    // Casts 0 to 5 to the enumerators, so kCount must grow with the enum.
    for (int i = 0; i < kCount; ++i) Approve(static_cast<Currency>(i), player);
    armed_ = true;
}

void ApproveValues::Approve(Currency c, const NewPlayer& player) {
    shadow_[static_cast<size_t>(c)] = Hide(Raw(c, player));
}

bool ApproveValues::Matches(Currency c, const NewPlayer& player) const {
    // Before the first ApproveAll the shadows are just zeros, so everything counts as matching.
    return !armed_ || shadow_[static_cast<size_t>(c)] == Hide(Raw(c, player));
}

bool ApproveValues::FindMismatch(const NewPlayer& player, Currency* which) const {
    for (int i = 0; i < kCount; ++i) {
        auto c = static_cast<Currency>(i);
        if (!Matches(c, player)) {
            if (which) *which = c;
            return true;
        }
    }
    return false;
}

void ApproveValues::Update() {
    NewPlayer* player = GetComponent<NewPlayer>();
    if (!player || player != NewPlayer::instance.get()) return;
    Currency which{};
    if (!FindMismatch(*player, &which)) return;
    Log::Warning("profile {} was changed outside the game; resetting the profile", Name(which));
    // The reset applies defaults and approves them, so the next frame does not reset again.
    player->ResetForCheating();
}

}  // namespace rov
