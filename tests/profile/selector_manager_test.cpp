/*
 * Exercises how the garage selection is restored from stored preferences, how a vehicle's skin
 * index steps and is saved, and how tile numbers map to profile vehicle numbers. The fixture
 * builds a world and resets the player; the selector tests then set ownership flags and stored
 * choices, call the selector and read its public fields. Ownership flags follow profile vehicle
 * numbers while the stored vehicle is a tile number, so the swap of 7 and 8 decides whether a
 * choice counts as owned.
 */
#include <gtest/gtest.h>

#include <optional>

#include "profile/vehicle_mapping.h"
#include "profile_fixture.h"

using namespace rov;
using rov::testing::ProfileTest;

namespace {
class SelectorTest : public ProfileTest {
  protected:
    void SetUp() override {
        ProfileTest::SetUp();
        MakeWorld();
        player->SetValuesDefault();
    }
};
}  // namespace

TEST(VehicleMappingTest, TilesSevenAndEightSwap) {
    // Entry 0 is padding so that a tile number indexes the array directly. Tile 7 maps to profile
    // vehicle 8, and its zero-based form, tile index 6, maps to file index 7.
    const int profile[] = {0, 1, 2, 3, 4, 5, 6, 8, 7};
    for (int tile = 1; tile <= 8; ++tile) {
        EXPECT_EQ(VehicleMapping::ProfileVehicle(tile), profile[tile]) << tile;
        EXPECT_EQ(VehicleMapping::Tile(VehicleMapping::ProfileVehicle(tile)), tile) << tile;
        EXPECT_EQ(VehicleMapping::FileIndexOfTileIndex(tile - 1), profile[tile] - 1) << tile;
    }
}

TEST_F(SelectorTest, RestoresTheLastChoiceOrFallsBack) {
    struct Case {
        const char* what;
        std::vector<int> ownedVehicles;  // profile vehicle numbers
        std::vector<int> ownedCharacters, ownedLevels;
        std::optional<int> storedVehicle, storedCharacter, storedLevel;
        int vehicle, character, level;
    };
    // In the tile 8 row, owning {1, 8} sets flags 0 and 7. Stored tile 8 means profile vehicle 7,
    // whose flag 6 is clear, so the choice falls back to 1.
    const Case cases[] = {
        {"fresh profile", {}, {}, {}, {}, {}, {}, 0, 1, 1},
        {"first vehicle bought, nothing stored", {1}, {}, {}, {}, {}, {}, 1, 1, 1},
        {"stored vehicle not owned falls back unchecked", {}, {}, {}, 3, {}, {}, 1, 1, 1},
        {"tile 7 owned as profile vehicle 8", {1, 8}, {}, {}, 7, {}, {}, 7, 1, 1},
        {"tile 8 not owned when only vehicle 8 is", {1, 8}, {}, {}, 8, {}, {}, 1, 1, 1},
        {"owned tile kept", {1, 4}, {3}, {2}, 4, 3, 2, 4, 3, 2},
        {"character and level not owned", {1}, {}, {}, 1, 4, 5, 1, 1, 1},
        {"out of range numbers", {1}, {}, {}, 12, -2, 40, 1, 1, 1},
    };
    for (const Case& c : cases) {
        player->SetValuesDefault();
        for (int v : c.ownedVehicles) player->vehicle[static_cast<size_t>(v - 1)] = true;
        for (int ch : c.ownedCharacters) player->character[static_cast<size_t>(ch - 1)] = true;
        for (int l : c.ownedLevels) player->level[static_cast<size_t>(l - 1)] = true;
        // The rows share one player and selector. Clearing the preferences makes an empty optional
        // mean an absent key, not a value left by the row before.
        Prefs::DeleteAll();
        if (c.storedVehicle) Prefs::SetInt("vehicleID", *c.storedVehicle);
        if (c.storedCharacter) Prefs::SetInt("characterID", *c.storedCharacter);
        if (c.storedLevel) Prefs::SetInt("levelID", *c.storedLevel);
        selector->GetLastSelected();
        EXPECT_EQ(selector->vehicleID, c.vehicle) << c.what;
        EXPECT_EQ(selector->characterID, c.character) << c.what;
        EXPECT_EQ(selector->levelID, c.level) << c.what;
    }
}

TEST_F(SelectorTest, SkinsAreReadOnlyForAStoredVehicle) {
    selector->vehicleCount = {3, 1, 4, 1, 1, 1, 2, 1};
    for (int i = 0; i < 8; ++i) Prefs::SetInt(SelectorManager::SkinKey(i), i % 3);
    Prefs::SetInt(SelectorManager::SkinKey(1), 9);  // more than tile 2 has
    player->vehicle[0] = true;
    selector->GetLastSelected();  // nothing stored: vehicle 1 chosen, skins untouched
    EXPECT_EQ(selector->vehicleID, 1);
    EXPECT_EQ(selector->vehicleSkin, std::vector<int>(8, 0));

    Prefs::SetInt("vehicleID", 1);
    selector->GetLastSelected();
    // The stored values were 0, 9, 2, 0, 1, 2, 0, 1. A value not below its vehicle's skin count
    // becomes 0, so the 2 at index 2 survives because that vehicle has four skins.
    EXPECT_EQ(selector->vehicleSkin, (std::vector<int>{0, 0, 2, 0, 0, 0, 0, 0}));
}

TEST_F(SelectorTest, ChangeSkinCyclesAndStoresEachStep) {
    selector->vehicleCount = {1, 1, 3, 1, 1, 1, 1, 1};
    selector->vehicleID = 3;
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        selector->ChangeSkin();
        seen.push_back(selector->vehicleSkin[2]);
        EXPECT_EQ(Prefs::GetInt("vehicleSkin2", -1), selector->vehicleSkin[2]);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1}));
    EXPECT_FALSE(Prefs::HasKey("vehicleSkin0"));

    selector->vehicleID = 1;  // a single skin stays at 0
    selector->ChangeSkin();
    EXPECT_EQ(selector->vehicleSkin[0], 0);
    selector->vehicleID = 0;
    selector->ChangeSkin();  // no vehicle: nothing happens
    EXPECT_EQ(selector->vehicleSkin[0], 0);

    // HasSkins takes a zero-based index, unlike vehicleID, and answers false outside 0 to 7.
    EXPECT_TRUE(selector->HasSkins(2));
    EXPECT_FALSE(selector->HasSkins(0));
    EXPECT_FALSE(selector->HasSkins(-1));
    EXPECT_FALSE(selector->HasSkins(8));
}
