#pragma once
// One headless run of a level with the real game: the level scene as the garage's start button
// builds it, the car from its template with the chosen upgrades, and a driver policy pressing the
// same pedals the on-screen buttons press. Used by rovanta-balance and by the driving tests.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace rov::balance {

enum class Policy { HoldGas, Casual, Skilled };
const char* PolicyName(Policy p);
bool PolicyFromName(const std::string& name, Policy& out);

// Upgrade state of the three parts: new (rank 1, level 1), half (rank 3, level 3), full (5, 6);
// or any explicit step counts (1..30 for each part) for the progression simulation.
struct Upgrades {
    int engine = 1, fuel = 1, grip = 1;  // steps 1..30 (rank * 6 + level - 6)
    static Upgrades New() { return {1, 1, 1}; }
    static Upgrades Half() { return {15, 15, 15}; }
    static Upgrades Full() { return {30, 30, 30}; }
};
const char* UpgradeName(const Upgrades& u);  // "new", "half", "full" or "custom"

struct RunSpec {
    int level = 1;
    int vehicle = 1;  // garage tile 1..8
    Upgrades upgrades;
    Policy policy = Policy::HoldGas;
    std::uint64_t seed = 1;
    float capSeconds = 900.0f;    // simulated time after which the run is stopped
    float stopAtDistance = 0.0f;  // > 0: stop once the car has gone this far (short checks)
    // Reverse instead of driving (the start-edge check); policy is ignored.
    bool reverseOnly = false;
    // When set, one line every few frames: time, distance, position, pitch, speed, air, pedals.
    std::FILE* trace = nullptr;
    // Keep the largest counts of what the level holds alive (terrain pieces, placed objects).
    bool watchLive = false;
    // Called after every frame while the car is alive (tests look at the scene with it).
    std::function<void()> onFrame;
};

enum class EndReason { Fuel, Crash, BigFall, TimeCap, Distance };
const char* EndReasonName(EndReason r);

struct RunResult {
    float distance = 0;    // best distance of the run, metres
    long long coins = 0;   // coins the run earned (pickups, air time, flips)
    float airSeconds = 0;  // time with both wheels off the ground
    float longestAir = 0;  // longest single stretch in the air
    float airScore = 0;    // the game's own air-time score of the run
    int flips = 0;
    float seconds = 0;       // simulated time the run lasted
    float maxPitch = 0;      // largest nose-up angle on the ground before stopAtDistance/150 m
    float firstJumpAt = -1;  // where the first jump of more than 1 s took off, -1 if none
    EndReason end = EndReason::TimeCap;
    // With watchLive: the largest live counts seen, sampled every tenth frame.
    int maxTerrainPieces = 0, maxPlacedObjects = 0, maxPooledObjects = 0, maxGameObjects = 0;
};

// Process-wide set-up once: data folder for the runs' profiles, scenes, offline services.
// `dataDir` is emptied before every run so each starts from a new profile.
void Init(const std::string& dataDir);
RunResult RunOne(const RunSpec& spec);

}  // namespace rov::balance
