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

struct VehicleSpec {
    int id = 0;  // garage tile, 1..8
    std::string name;
    std::string look;  // which drawing the content uses
    bool electric = false;
    float mass = 10.0f;  // body
    float wheelMass = 1.0f;
    float wheelRadius = 0.34f;
    Vector2 body{2.2f, 0.5f};  // the main box collider: length and height
    float rearWheelX = -0.75f, frontWheelX = 0.75f, wheelY = -0.4f;
    Vector2 centerOfMass{0.0f, -0.2f};
    float angularDrag = 0.5f;
    float MAXSPEED = 3000.0f, MINSPEED = 1500.0f;
    float MAX_FUEL_CAP = 60.0f, MIN_FUEL_CAP = 30.0f;
    float fuelConsumption = 1.0f;
    float MAX_SUSPENSION = 5.0f, MIN_SUSPENSION = 3.0f;
    bool useFrontMotor = true, useRearMotor = true;
    bool shouldPop = false;
    float reversePitch = 0.8f, neturalPitch = 0.6f, drivePitch = 1.0f;
    std::vector<Color> skins;  // body paint per skin index; the count is the vehicle's skin count
    Color trim = Color::RGB(0x2B2B2B);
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
    static std::string DefaultPath();
};

}  // namespace rov
