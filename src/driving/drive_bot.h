#pragma once
// The script command `drive S`: a built-in driver that holds the throttle, eases off when the
// nose climbs past a steep angle, brakes when the car is about to go over backwards and levels
// the car in the air (to the slope below it), for S seconds or until the run ends. It presses the
// on-screen pedals "ButtonGas" and "ButtonBrake" when the scene has them, else the car's own
// pedal operations.
#include "platform/input/script.h"

namespace rov {

class CarController;

// What the bot wants this frame.
struct DrivePedals {
    bool gas = false;
    bool brake = false;
};

// The angle of the ground under the car in degrees (0 when nothing is below within reach).
float GroundAngleBelow(const CarController& car);

// The bot's decision for the car as it is now; `wasGas` gives the throttle a little hysteresis.
DrivePedals DecideDrive(const CarController& car, bool wasGas);

void RegisterDriveCommand(ScriptRunner& runner);

}  // namespace rov
