#pragma once
// The anti-tamper guard over the profile's currencies. Each guarded value has a shadow copy kept
// under a random factor chosen once per process, so a memory editor that finds and changes the
// plain value leaves its shadow behind. The profile's own credit and debit operations move value
// and shadow together; once per frame the guard compares them and, on a mismatch, has the profile
// reset for cheating.
#include <array>
#include <cstdint>

#include "platform/core/gameobject.h"

namespace rov {

class NewPlayer;

class ApproveValues : public Component {
    ROV_COMPONENT(ApproveValues)
  public:
    enum class Currency { coins, gems, boost, godMode, nov2Coins, dec2Coins };
    static constexpr int kCount = 6;
    static const char* Name(Currency c);

    // Takes the profile's current values as the approved ones (load, defaults, reset).
    void ApproveAll(const NewPlayer& player);
    void Approve(Currency c, const NewPlayer& player);
    bool Matches(Currency c, const NewPlayer& player) const;
    // The first currency whose value no longer matches its shadow, if any.
    bool FindMismatch(const NewPlayer& player, Currency* which) const;

    void Update() override;

  private:
    static std::uint64_t Raw(Currency c, const NewPlayer& player);
    static std::uint64_t Hide(std::uint64_t raw);

    std::array<std::uint64_t, kCount> shadow_{};
    bool armed_ = false;
};

}  // namespace rov
