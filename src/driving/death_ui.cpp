#include "driving/death_ui.h"

#include "driving/car_controller.h"

namespace rov {

void ApplyCrashRule(const Collider2D& other) {
    if (CarController* car = CarController::instance.get()) car->OnCrashContact(other);
}

void DeadCollisionChecker::OnCollisionEnter2D(Collision2D& c) {
    // The car body's object hears every fixture of the body; only our own colliders count.
    if (!c.otherCollider || c.otherCollider->gameObject() != gameObject() || !c.collider) return;
    ApplyCrashRule(*c.collider);
}

}  // namespace rov
