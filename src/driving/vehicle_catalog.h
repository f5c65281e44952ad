#pragma once
// The eight vehicles as data (assets/vehicles.json): masses and wheels, the motor-speed, fuel and
// suspension ranges the upgrades move through, driven wheels, exhaust pops, engine pitches and
// paint skins. Read and checked once; a file that fails any check is refused as a whole with one
// log line naming the file and the field, and the built-in fallback (eight identical plain cars,
// so the game stays drivable) is used instead.
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace rov {

// The built-in tuning of a vehicle when assets/vehicles.json is refused (VehicleCatalog::Fallback),
// and the values CarController starts from until the vehicle template copies a spec in. The file
// holds the real values; these are the one fallback.
namespace vehicle_fallback {
inline constexpr float kMinSpeed = 1500.0f;      ///< wheel motor speed with no engine upgrade, deg/s
inline constexpr float kMaxSpeed = 3000.0f;      ///< wheel motor speed with every engine upgrade, deg/s
inline constexpr float kMinFuelCap = 30.0f;      ///< tank with no fuel upgrade, fuel units
inline constexpr float kMaxFuelCap = 60.0f;      ///< tank with every fuel upgrade, fuel units
inline constexpr float kFuelConsumption = 1.0f;  ///< burn with a pedal held, fuel units/s
inline constexpr float kMinSuspension = 3.0f;    ///< spring frequency with no grip upgrade, Hz
inline constexpr float kMaxSuspension = 5.0f;    ///< spring frequency with every grip upgrade, Hz
}  // namespace vehicle_fallback

// One vehicle of assets/vehicles.json. Lengths are metres (world units) in the body's own axes,
// origin at the body's centre; the ranges are what the garage upgrades step through (engine: 36
// steps from MINSPEED to MAXSPEED, fuel and grip: 30 steps), see CarController::DeriveIncrements.
struct VehicleSpec {
    int id = 0;                                    ///< garage tile, 1..8
    std::string name;                              ///< shown in the garage
    std::string look;                              ///< which drawing the content uses
    bool electric = false;                         ///< no exhaust: no pops, the electric engine sound
    float mass = 10.0f;                            ///< body mass, kg
    float wheelMass = 1.0f;                        ///< mass of each wheel, kg
    float wheelRadius = 0.34f;                     ///< wheel radius, m
    Vector2 body{2.2f, 0.5f};                      ///< the main box collider: length and height, m
    float rearWheelX = -0.75f;                     ///< rear wheel axle x, m
    float frontWheelX = 0.75f;                     ///< front wheel axle x, m
    float wheelY = -0.4f;                          ///< both axles' y, m
    Vector2 centerOfMass{0.0f, -0.2f};             ///< body centre of mass, m
    float angularDrag = 0.5f;                      ///< body angular damping, 1/s
    float MAXSPEED = vehicle_fallback::kMaxSpeed;  ///< wheel motor speed with every engine upgrade, deg/s
    float MINSPEED = vehicle_fallback::kMinSpeed;  ///< wheel motor speed with no engine upgrade, deg/s
    float MAX_FUEL_CAP = vehicle_fallback::kMaxFuelCap;          ///< tank with every fuel upgrade, fuel units
    float MIN_FUEL_CAP = vehicle_fallback::kMinFuelCap;          ///< tank with no fuel upgrade, fuel units
    float fuelConsumption = vehicle_fallback::kFuelConsumption;  ///< burn with a pedal held, fuel units/s
    float MAX_SUSPENSION = vehicle_fallback::kMaxSuspension;     ///< spring frequency, every grip upgrade, Hz
    float MIN_SUSPENSION = vehicle_fallback::kMinSuspension;     ///< spring frequency, no grip upgrade, Hz
    bool useFrontMotor = true;                                   ///< the front wheel is driven
    bool useRearMotor = true;                                    ///< the rear wheel is driven
    bool shouldPop = false;                                      ///< exhaust pops at high engine speed
    float reversePitch = 0.8f;          ///< engine sound pitch while reversing, 1 = as recorded
    float neturalPitch = 0.6f;          ///< engine sound pitch with no pedal, 1 = as recorded
    float drivePitch = 1.0f;            ///< engine sound pitch while driving, 1 = as recorded
    std::vector<Color> skins;           ///< body paint per skin index; the count is the vehicle's skin count
    Color trim = Color::RGB(0x2B2B2B);  ///< the drawing's dark details (cage, stripes)
};

class VehicleCatalog {
  public:
    static constexpr int kVehicles = 8;
    std::vector<VehicleSpec> vehicles;  // by tile - 1

    // The vehicle of a garage tile (1..8), or null.
    const VehicleSpec* ByTile(int tile) const;

    // Parses and checks without installing; `error` names the file and the field.
    static bool Parse(const std::string& path, const std::string& text, VehicleCatalog& out,
                      std::string& error);
    // Reads, checks and installs; on failure logs one line and installs the fallback.
    static bool Load(const std::string& path);
    // The installed catalogue, loading the shipped file on first use.
    static const VehicleCatalog& Get();
    static VehicleCatalog Fallback();
    static VehicleCatalog Defaults() { return Fallback(); }
    static std::string DefaultPath();
};

}  // namespace rov
