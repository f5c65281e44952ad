/*
 * Holds the game's fixed counts and limits, with range checks built on the counts, so changing a
 * count moves its check too.
 */
#pragma once
// Game-wide constants.
#include <cstdint>

namespace rov::ConstantVariables {

class VariablesNamespace {
  public:
    // Also sizes SelectorManager's skin and count vectors, one entry per tile.
    static constexpr std::uint16_t NUMBEROFVEHICLES = 8;
    static constexpr std::uint16_t NUMBEROFCHARACTERS = 5;
    static constexpr std::uint16_t NUMBEROFLEVELS = 5;
    static constexpr std::uint16_t MAXANGLE = 40;
    static constexpr float MINROTATIONFORCE = 18.0f;
    static constexpr float MAXROTATIONFORCE = 25.0f;
    static constexpr std::uint16_t ACCELERATIONADD = 50;
    static constexpr std::uint16_t LEVELCAP = 6;
    static constexpr std::uint16_t RANKCAP = 5;
    static constexpr float MAXENGINEPITCH = 0.81f;
};

}  // namespace rov::ConstantVariables

namespace rov {
using ConstantVariables::VariablesNamespace;

// Levels are numbered 1 to NUMBEROFLEVELS; each has assets/levels/level<N>.json.
constexpr bool IsLevelID(int levelID) {
    return levelID >= 1 && levelID <= VariablesNamespace::NUMBEROFLEVELS;
}
// Vehicles are numbered 1 to NUMBEROFVEHICLES, drivers 1 to NUMBEROFCHARACTERS.
constexpr bool IsVehicleID(int vehicleID) {
    // Accepts 1 and 8 but rejects 9, and also 0, which SelectorManager uses for no vehicle.
    return vehicleID >= 1 && vehicleID <= VariablesNamespace::NUMBEROFVEHICLES;
}
constexpr bool IsCharacterID(int characterID) {
    // The 16-bit count is promoted to int, so a negative ID compares as signed and fails the lower
    // bound.
    return characterID >= 1 && characterID <= VariablesNamespace::NUMBEROFCHARACTERS;
}
}  // namespace rov
