/*
 * Turns ground contacts of the wheels and the body into the car's air-time state. Each wheel
 * clears its own flag on touch and sets it on leaving; CarController counts the car as in the air
 * while both flags are set. A touch by a wheel or by the body's box also ends the jump and pays
 * for it. Leaving with a wheel records the height from which the camera measures its zoom.
 */
#include "driving/air_time.h"

#include "driving/car_controller.h"

namespace rov {
namespace {

bool OnGround(const Collision2D& c) {
    return c.collider && c.collider->CompareTag("Ground");
}

// Pays the jump once: the first contact zeroes the count for the ones that follow.
void Land(CarController& car) {
    car.reallyInAir = false;
    car.GiveAirTimeCoins(car.airTimeCurrent);
    car.airTimeCurrent = 0.0f;
}

void LeaveGround(CarController& car, bool& flag) {
    flag = true;
    car.lastGroundHeight = car.transform()->position().y;
}

}  // namespace

void WheelAirTime::Touch(Collision2D& c) {
    CarController* car = CarController::instance.get();
    if (!car || !OnGround(c)) return;
    car->inAirRear = false;
    Land(*car);
}

void WheelAirTime::OnCollisionExit2D(Collision2D& c) {
    CarController* car = CarController::instance.get();
    if (car && OnGround(c)) LeaveGround(*car, car->inAirRear);
}

void WheelFrontCancelAirTime::Touch(Collision2D& c) {
    CarController* car = CarController::instance.get();
    if (!car || !OnGround(c)) return;
    car->inAirFront = false;
    Land(*car);
}

void WheelFrontCancelAirTime::OnCollisionExit2D(Collision2D& c) {
    CarController* car = CarController::instance.get();
    if (car && OnGround(c)) LeaveGround(*car, car->inAirFront);
}

void UpsideDownChecker::Awake() {
    boxCollider2D = GetComponent<BoxCollider2D>();
}

bool UpsideDownChecker::Mine(const Collision2D& c) const {
    // Contacts of other colliders can be reported here too, so the contact's own side must be the
    // box.
    return boxCollider2D && c.otherCollider == boxCollider2D.get();
}

void UpsideDownChecker::OnCollisionEnter2D(Collision2D& c) {
    CarController* car = CarController::instance.get();
    if (!car || !OnGround(c) || !Mine(c)) return;
    Land(*car);
    boxCollider2D->SetSharedMaterial(material2D);
}

void UpsideDownChecker::OnCollisionExit2D(Collision2D& c) {
    if (!OnGround(c) || !Mine(c)) return;
    boxCollider2D->SetSharedMaterial(nullptr);
}

}  // namespace rov
