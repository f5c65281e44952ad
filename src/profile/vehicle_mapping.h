#pragma once
// Garage tiles and profile vehicle numbers. The carousel shows the vehicles in tile order 1 to 8,
// but the profile (ownership array, vehicle files, cloud files) numbers the last two the other way
// round: tile 7 is profile vehicle 8 and tile 8 is profile vehicle 7. Every access to ownership or
// vehicle records from a tile goes through here.
namespace rov {

struct VehicleMapping {
    // Profile vehicle number (1..8) of garage tile `tile` (1..8); other numbers pass through.
    static constexpr int ProfileVehicle(int tile) { return tile == 7 ? 8 : tile == 8 ? 7 : tile; }
    // Garage tile showing profile vehicle `number`; the mapping is its own inverse.
    static constexpr int Tile(int profileVehicle) { return ProfileVehicle(profileVehicle); }
    // Index into the ownership array and vehicle file number for tile `tile` (1-based).
    static constexpr int FileIndex(int tile) { return ProfileVehicle(tile) - 1; }
    // The same for a 0-based tile index (the game manager's Vehicles list).
    static constexpr int FileIndexOfTileIndex(int tileIndex) { return FileIndex(tileIndex + 1); }
};

}  // namespace rov
