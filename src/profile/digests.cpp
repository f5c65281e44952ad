/*
 * Builds the texts behind the profile and vehicle digests and hashes them with SHA-256. The text
 * builders fix the order and format of the parts, and changing either, or a suffix in the
 * settings, makes digests already stored in files stop matching.
 */
#include "profile/digests.h"

#include "platform/serial/digest.h"
#include "profile/profile_settings.h"

namespace rov {

std::string ProfileDigestText(std::int64_t coins, std::int32_t gems, std::int32_t boost, float godMode,
                              bool tutorialDone) {
    const ProfileSettings& s = ProfileSettings::Get();
    // The parts are joined without separators: 1000 coins, 10 gems and 3 boosts start the text
    // with 1000103.
    std::string text = std::to_string(coins) + std::to_string(gems) + std::to_string(boost) +
                       serial::FloatText(godMode) + serial::BoolText(tutorialDone);
    for (int i = 0; i < 3; ++i) text += s.ownershipArrayText;  // vehicle, character, level
    return text + s.profileDigestSuffix;
}

std::string ProfileDigest(std::int64_t coins, std::int32_t gems, std::int32_t boost, float godMode,
                          bool tutorialDone) {
    return serial::Sha256Hex(ProfileDigestText(coins, gems, boost, godMode, tutorialDone));
}

std::string VehicleDigestText(std::uint16_t rankEngine, std::uint16_t rankFuel, std::uint16_t rankGrip,
                              std::uint16_t levelEngine, std::uint16_t levelFuel, std::uint16_t levelGrip) {
    // Summed as integers: fuel, engine, grip ranks then engine, fuel, grip levels.
    int sum =
        int{rankFuel} + int{rankEngine} + int{rankGrip} + int{levelEngine} + int{levelFuel} + int{levelGrip};
    // Ranks 1, 2, 3 and levels 4, 5, 6 give 21 followed by the suffix. Six 16-bit numbers add up
    // to at most 393210, which fits an int.
    return std::to_string(sum) + ProfileSettings::Get().vehicleDigestSuffix;
}

std::string VehicleDigest(std::uint16_t rankEngine, std::uint16_t rankFuel, std::uint16_t rankGrip,
                          std::uint16_t levelEngine, std::uint16_t levelFuel, std::uint16_t levelGrip) {
    return serial::Sha256Hex(
        VehicleDigestText(rankEngine, rankFuel, rankGrip, levelEngine, levelFuel, levelGrip));
}

}  // namespace rov
