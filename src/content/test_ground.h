#pragma once
// The dev scene "testground": one long fixed ground for tuning the cars. From the start: a flat
// run, climbs of 10, 15, 20, 25 and 30 degrees with flats and gentle descents between them, a
// kicker ramp over a drop for jumps, a dip, then kilometres of low rolling hills (one tank's
// distance) up to an end wall. The selected vehicle (tile 1 without a selection) starts at x = 0
// with a helmeted dev driver, a camera that follows it and a small HUD with the pedals.
#include <string>
#include <vector>

#include "driving/vehicle_catalog.h"
#include "platform/core/core.h"

namespace rov {
class CarController;
}

namespace rov::content {

struct GroundFeature {
    std::string name;  // "flat", "climb10", ..., "ramp", "dip", "hills"
    float x0 = 0, x1 = 0;
    float angle = 0;  // degrees of a climb or the ramp
};

// The ground outline, left to right, and where its parts are.
std::vector<Vector2> TestGroundPoints();
const std::vector<GroundFeature>& TestGroundFeatures();
const GroundFeature* FindGroundFeature(const std::string& name);
// Height of the test ground at x.
float TestGroundHeight(float x);

// A solid ground object tagged "Ground": one edge collider through `points` and a filled mesh
// (soil under a grass band) below it.
GameObject* BuildGround(const std::vector<Vector2>& points, const std::string& name = "Ground");
// The vehicle placed with its wheels just above the ground at x, a dev driver in its seat; the
// car is active and sets itself up on the next frame.
CarController* SpawnCar(const VehicleSpec& model, float x, float groundY);
// A driver character for dev scenes, seated in the car's "DriverHolder" (its head collider sits
// where the vehicle's head checker is).
GameObject* SeatTestDriver(GameObject* car);
// Follows the car with a lead in its direction of travel.
GameObject* BuildFollowCamera();
// Gas, brake, boost, god mode, distance and fuel, bound through GetCarController.
void BuildTestGroundHud();

// Vehicle tile used when no selection exists.
inline int testGroundVehicleTile = 1;
// Builds the whole dev scene into the active scene.
void BuildTestGround();

}  // namespace rov::content
