/*
 * Drives the car from a script command, one decision per call. The handler picks its way of
 * pressing once, then asks DecideDrive for the wanted pedals and lets SetPedal act only on the
 * differences. DecideDrive reads the car's rotation, spin and air state, and in the air compares
 * them with the slope found by GroundAngleBelow. What is remembered between calls, held pedals
 * included, sits in the bits of ctx.state. When time is up, or the car has died or is gone,
 * ReleaseAll lets both pedals go.
 */
#include "driving/drive_bot.h"

#include <cmath>
#include <cstdlib>

#include "driving/car_controller.h"
#include "platform/physics/physics.h"

namespace rov {
namespace {

// Separate bits, so one state can combine them: 13 means gas held, buttons in use and method
// chosen.
constexpr int kGas = 1, kBrake = 2, kUsesButtons = 4, kDecided = 8;
constexpr const char* kGasButton = "ButtonGas";
constexpr const char* kBrakeButton = "ButtonBrake";

bool Press(CommandContext& ctx, const char* button, bool on, std::string& why) {
    if (on) return ctx.runner.PressObject(button, why);
    return ctx.runner.ReleaseObject(button, why);
}

void Direct(CarController& car, int which, bool on) {
    if (which == kGas) {
        if (on) {
            car.IsDriving();
        } else {
            car.StopDriving();
            car.IsNeutral();
        }
    } else {
        if (on) {
            car.IsReversing();
        } else {
            car.StopReversing();
            car.IsNeutral();
        }
    }
}

// Moves one pedal to `on`; false (with the reason) when the on-screen control refused.
bool SetPedal(CommandContext& ctx, CarController* car, int which, bool on, std::string& why) {
    // Asking for the position a pedal already has does nothing, so a press is sent once, not on
    // every call. A refused press leaves the bit unchanged.
    const bool held = (ctx.state & which) != 0;
    if (held == on) return true;
    if (ctx.state & kUsesButtons) {
        if (!Press(ctx, which == kGas ? kGasButton : kBrakeButton, on, why)) return false;
    } else if (car) {
        Direct(*car, which, on);
    }
    ctx.state = on ? (ctx.state | which) : (ctx.state & ~which);
    return true;
}

StepResult ReleaseAll(CommandContext& ctx, CarController* car) {
    std::string why;
    bool ok = SetPedal(ctx, car, kGas, false, why) && SetPedal(ctx, car, kBrake, false, why);
    // A control that went away with its scene needs no releasing.
    if (!ok && car) {
        ctx.error = why;
        return StepResult::Failed;
    }
    return StepResult::Done;
}

}  // namespace

// The negated x makes a slope rising to the right positive: a normal of (-0.5, 0.87) gives about
// 30 degrees. At most six hits are tried, with rays of 40 units.
float GroundAngleBelow(const CarController& car) {
    Vector2 from = car.transform()->position();
    // Our own wheels, triggers or pickups may be hit first: look again from just below them.
    for (int i = 0; i < 6; ++i) {
        RaycastHit2D hit = Physics2D::Raycast(from, {0, -1}, 40.0f);
        if (!hit) return 0.0f;
        if (hit.collider && hit.collider->CompareTag("Ground"))
            return std::atan2(-hit.normal.x, hit.normal.y) * Mathf::Rad2Deg;
        from = hit.point + Vector2{0, -0.02f};
    }
    return 0.0f;
}

DrivePedals DecideDrive(const CarController& car, bool wasGas) {
    DrivePedals p;
    if (!car.rb) return p;
    // Wraps full turns away, so 370 degrees counts as 10.
    const float r = Mathf::DeltaAngle(0.0f, car.rb->rotation());
    const float w = car.rb->angularVelocity();
    const bool airborne = car.reallyInAir || (car.inAir && car.airTimeCurrent > 0.15f);
    if (airborne) {
        // Aim the nose along the slope it will land on, looking a little ahead.
        const float error = Mathf::DeltaAngle(GroundAngleBelow(car), r + w * 0.3f);
        // Over flat ground, a rotation of 10 with a spin of -20 predicts 10 - 6 = 4 degrees,
        // inside the 6-degree band, so both pedals stay up.
        if (error > 6.0f)
            p.brake = true;
        else if (error < -6.0f)
            p.gas = true;
        return p;
    }
    if (r > 62.0f || (r > 50.0f && w > 35.0f)) {
        p.brake = true;  // going over backwards
        return p;
    }
    // Off the throttle while the nose climbs past a steep angle; back on once it settles.
    const float easeOff = wasGas ? 44.0f : 38.0f;
    // Two thresholds keep the throttle from fluttering: at 40 degrees without spin a held pedal
    // stays down and a released one stays up. A spin of -5 or below brings the gas back even above
    // the threshold.
    p.gas = !(r > easeOff && w > -5.0f);
    return p;
}

void RegisterDriveCommand(ScriptRunner& runner) {
    runner.RegisterCommand(
        "drive",
        [](const ScriptCommand& c) -> std::string {
            if (c.args.size() != 1) return "drive needs seconds (drive S)";
            float s;
            std::string why;
            if (!script::ParseSeconds(c.args[0], s, why)) return "drive: " + why;
            return {};
        },
        [](CommandContext& ctx) -> StepResult {
            CarController* car = CarController::instance.get();
            // Pedals pressed one way must be released the same way, so the choice between buttons
            // and direct calls is made once and kept.
            if (!(ctx.state & kDecided)) {
                if (!car) {
                    ctx.error = "no car in this scene";
                    return StepResult::Failed;
                }
                ctx.state |= kDecided;
                if (GameObject::Find(kGasButton) && GameObject::Find(kBrakeButton)) ctx.state |= kUsesButtons;
            }
            const float seconds = std::strtof(ctx.command.args[0].c_str(), nullptr);
            if (!car || car->hasDied || ctx.elapsed >= seconds) return ReleaseAll(ctx, car);
            const DrivePedals want = DecideDrive(*car, (ctx.state & kGas) != 0);
            std::string why;
            // Let go first, so the bot never holds both pedals.
            if ((!want.gas && !SetPedal(ctx, car, kGas, false, why)) ||
                (!want.brake && !SetPedal(ctx, car, kBrake, false, why)) ||
                (want.gas && !SetPedal(ctx, car, kGas, true, why)) ||
                (want.brake && !SetPedal(ctx, car, kBrake, true, why))) {
                ctx.error = why;
                return StepResult::Failed;
            }
            return StepResult::Running;
        });
}

}  // namespace rov
