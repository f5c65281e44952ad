/*
 * Plain data types that carry game state between the live objects and the save files. Each record
 * has default values for a fresh start, a constructor that takes a live object, and a static Visit
 * that passes its fields by name to a visitor. Save and load code can therefore treat the four
 * types alike through templates.
 */
#pragma once
// The four saved records: the profile, and one record per vehicle, character and level. Field
// names and order are the save-file content. A record built from a live object shares that
// object's arrays: it is a snapshot to be written at once, not kept.
#include <cstdint>
#include <optional>
#include <string>

#include "profile/shared_array.h"
#include "profile/variables_namespace.h"

namespace rov {

// Forward declarations are enough for the constructor parameters. new_player.h includes this
// header, so including it here would make a cycle.
class NewPlayer;
class Vehicle;
class Character;
class Level;

class NewPlayerData {
  public:
    // Names the record type in the save system's log messages.
    static constexpr const char* kClassName = "NewPlayerData";
    static constexpr int kVersion = 1;

    std::int64_t coins = 0;
    std::int32_t gems = 0;
    std::int32_t allGems = 0;
    std::int32_t decGems = 0;
    std::int32_t boost = 0;
    float godMode = 0;
    bool tutorial = false;
    SharedArray<bool> vehicle;
    SharedArray<bool> character;
    SharedArray<bool> level;
    // Optional, so a record can exist without one. A record built from a live player has a value
    // here, even if that is an empty text, because the player's own key is a plain string.
    std::optional<std::string> key;
    float TotalPlayTime = 0;
    float TotalPlayTimeNovember = 0;
    float TotalPlayTimeDecember = 0;
    std::optional<std::string> id;
    std::int32_t bans = 0;
    std::optional<std::string> versionNumber;
    std::int64_t dailyCoins = 0;
    std::int64_t dailyGems = 0;
    std::int64_t nov2Coins = 0;
    std::int64_t dec2Coins = 0;

    NewPlayerData() = default;
    explicit NewPlayerData(const NewPlayer& player);

    // Total play time; the copy with more of it is the newer one.
    float SumPlayTime() const { return TotalPlayTimeDecember + TotalPlayTimeNovember + TotalPlayTime; }

    // Self is deduced as const or non-const, so the same list serves a visitor that reads the
    // fields and one that fills them in. A new member reaches the visitor only once it is listed
    // here, and renaming the text changes the saved name even if the member keeps its own.
    template <class Self, class V>
    static void Visit(Self& r, V& v) {
        v("coins", r.coins);
        v("gems", r.gems);
        v("allGems", r.allGems);
        v("decGems", r.decGems);
        v("boost", r.boost);
        v("godMode", r.godMode);
        // Saved as "tutorial", although the live player calls it tutorialDone.
        v("tutorial", r.tutorial);
        v("vehicle", r.vehicle.vec());
        v("character", r.character.vec());
        v("level", r.level.vec());
        v("key", r.key);
        v("TotalPlayTime", r.TotalPlayTime);
        v("TotalPlayTimeNovember", r.TotalPlayTimeNovember);
        v("TotalPlayTimeDecember", r.TotalPlayTimeDecember);
        v("id", r.id);
        v("bans", r.bans);
        v("versionNumber", r.versionNumber);
        v("dailyCoins", r.dailyCoins);
        v("dailyGems", r.dailyGems);
        v("nov2Coins", r.nov2Coins);
        v("dec2Coins", r.dec2Coins);
    }
};

class VehicleData {
  public:
    static constexpr const char* kClassName = "VehicleData";
    static constexpr int kVersion = 1;

    // Ranks and levels start at 1, not 0. The default constructor's digest is computed from these
    // same values.
    std::uint16_t rankEngine = 1;
    std::uint16_t rankFuel = 1;
    std::uint16_t rankGrip = 1;
    std::uint16_t levelEngine = 1;
    std::uint16_t levelFuel = 1;
    std::uint16_t levelGrip = 1;
    std::optional<std::string> key;

    // A new vehicle: every rank and level 1, with the digest of those values.
    VehicleData();
    explicit VehicleData(const Vehicle& vehicle);

    template <class Self, class V>
    static void Visit(Self& r, V& v) {
        v("rankEngine", r.rankEngine);
        v("rankFuel", r.rankFuel);
        v("rankGrip", r.rankGrip);
        v("levelEngine", r.levelEngine);
        v("levelFuel", r.levelFuel);
        v("levelGrip", r.levelGrip);
        v("key", r.key);
    }
};

// Progress of one character. The defaults are also what the save system writes for a character
// that has no cloud record.
class CharacterData {
  public:
    static constexpr const char* kClassName = "CharacterData";
    static constexpr int kVersion = 1;

    std::uint16_t level = 1;
    float xpCurrent = 0;
    float xpMultiplier = 100;
    float kmTotal = 0;
    // One entry per level, so its length follows NUMBEROFLEVELS and not the number of characters.
    SharedArray<float> kmMap{VariablesNamespace::NUMBEROFLEVELS, 0.0f};
    float airTime = 0;

    CharacterData() = default;
    explicit CharacterData(const Character& character);

    template <class Self, class V>
    static void Visit(Self& r, V& v) {
        v("level", r.level);
        v("xpCurrent", r.xpCurrent);
        v("xpMultiplier", r.xpMultiplier);
        v("kmTotal", r.kmTotal);
        v("kmMap", r.kmMap.vec());
        v("airTime", r.airTime);
    }
};

class LevelData {
  public:
    static constexpr const char* kClassName = "LevelData";
    static constexpr int kVersion = 1;

    float kmMax = 0;
    // Sized by the number of vehicles, and the next array by the number of characters. The two are
    // not interchangeable.
    SharedArray<float> kmMaxVehicle{VariablesNamespace::NUMBEROFVEHICLES, 0.0f};
    SharedArray<float> kmMaxCharacter{VariablesNamespace::NUMBEROFCHARACTERS, 0.0f};

    LevelData() = default;
    explicit LevelData(const Level& level);

    template <class Self, class V>
    static void Visit(Self& r, V& v) {
        v("kmMax", r.kmMax);
        v("kmMaxVehicle", r.kmMaxVehicle.vec());
        v("kmMaxCharacter", r.kmMaxCharacter.vec());
    }
};

}  // namespace rov
