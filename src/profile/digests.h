#pragma once
// The two record digests. Both hash a text built from record values plus a suffix from the
// settings, so a hand-edited file no longer matches the digest stored in it.
#include <cstdint>
#include <string>

namespace rov {

// coins, gems, boost, godMode and the tutorial flag, then one fixed text per ownership array
// (ownership itself is not covered), then the profile suffix.
std::string ProfileDigestText(std::int64_t coins, std::int32_t gems, std::int32_t boost, float godMode,
                              bool tutorialDone);
std::string ProfileDigest(std::int64_t coins, std::int32_t gems, std::int32_t boost, float godMode,
                          bool tutorialDone);

// The decimal sum of the six upgrade numbers, then the vehicle suffix.
std::string VehicleDigestText(std::uint16_t rankEngine, std::uint16_t rankFuel, std::uint16_t rankGrip,
                              std::uint16_t levelEngine, std::uint16_t levelFuel, std::uint16_t levelGrip);
std::string VehicleDigest(std::uint16_t rankEngine, std::uint16_t rankFuel, std::uint16_t rankGrip,
                          std::uint16_t levelEngine, std::uint16_t levelFuel, std::uint16_t levelGrip);

}  // namespace rov
