/*
 * Drives roadside objects that react once when something matching touches them. Begin takes a roll
 * that either hides the object or fetches its collider and audio; React latches the hit, runs the
 * subclass's Fire and turns the collider off. Fire plays the effect, and for the bench and snowman
 * also releases loose parts that are frozen again after a delay. DestroyObject then waits until
 * the car is far enough away before removing the object. The FindCar routines wait for the car and
 * driver to exist, then stop the loose parts from colliding with them.
 */
#include "track/roadside_events.h"

#include <cmath>

#include "driving/car_controller.h"
#include "driving/driver.h"
#include "platform/ui/animator.h"
#include "presentation/audio_manager.h"
#include "track/pickups.h"

namespace rov {

namespace roadside {

// Uses the whole speed for both axes, so the kick never points down: a car moving at (6, -8) has
// speed 10 and gives (7.5, 5).
Vector2 KickImpulse(Vector2 v) {
    const float speed = v.magnitude();
    return {speed * 0.75f * Mathf::Sign(v.x), speed * 0.5f};
}

}  // namespace roadside

namespace {

// Zero without a car or body, which makes the kick zero as well.
Vector2 CarVelocity() {
    CarController* car = CarController::instance.get();
    Rigidbody2D* rb = car ? car->rb.get() : nullptr;
    return rb ? rb->velocity() : Vector2{};
}

// The flying parts never push the car nor count as a head hit.
void IgnoreCar(const std::vector<Collider2D*>& parts, CarController& car) {
    // At most the first three car colliders are exempted; the minimum keeps a shorter list from
    // being overrun.
    const size_t n = std::min<size_t>(3, car.colliders.size());
    for (Collider2D* p : parts)
        for (size_t i = 0; i < n; ++i)
            if (p && car.colliders[i]) Physics2D::IgnoreCollision(p, car.colliders[i].get());
}

void IgnoreHead(const std::vector<Collider2D*>& parts, Driver& driver) {
    for (Collider2D* p : parts)
        if (p && driver.headCollider2D) Physics2D::IgnoreCollision(p, driver.headCollider2D.get());
}

Driver* CurrentDriver() {
    // The shared driver wins; the car's own reference is the fallback.
    if (Driver* d = Driver::instance.get()) return d;
    CarController* car = CarController::instance.get();
    return car ? car->driver.get() : nullptr;
}

}  // namespace

void RoadsideEvent::Begin(int r) {
    rolled_ = true;
    const bool hidden = r <= roadside::kHiddenUpTo;
    if (hidden) {
        gameObject()->SetActive(false);
        // A subclass may ask for the lookups even while hidden; AfterLookUps is still left out in
        // that case.
        if (!LooksUpWhenHidden()) return;
    }
    boxCollider = GetComponent<BoxCollider2D>();
    if (GameObject* a = GameObject::Find(pickups::kAudioObject))
        audioManager = a->GetComponent<AudioManager>();
    if (!hidden) AfterLookUps();
}

bool RoadsideEvent::React(GameObject* other) {
    if (turned || !other || !Matches(*other)) return false;
    // Latched before Fire, so a second contact arriving meanwhile is refused.
    turned = true;
    Fire();
    if (BoxCollider2D* b = boxCollider.get()) b->SetEnabled(false);
    return true;
}

void RoadsideEvent::PlaySound(const char* name) {
    if (AudioManager* a = audioManager.get()) a->Play(name);
}

Routine RoadsideEvent::DestroyObject() {
    for (;;) {
        // Fetched afresh on each round, since the car may have gone or been replaced during the
        // wait.
        CarController* car = CarController::instance.get();
        // Without a car there is nothing to have left behind: keep waiting.
        if (!car || std::fabs(car->transform()->position().x - transform()->position().x) <
                        roadside::kRemoveDistance) {
            co_await Seconds{roadside::kRemoveCheck};
            continue;
        }
        Destroy(gameObject());
        co_return;
    }
}

void RandomAlienEvent::Fire() {
    PlaySound("Slide");
    if (animator) animator->Play("Awake");
    StartCoroutine(DestroyObject());
}

void RandomCamelEvent::Fire() {
    PlaySound("Dust");
    if (animator) animator->Play("Awake");
    StartCoroutine(DestroyObject());
}

void RandomFunnySpawn::Fire() {
    if (AudioManager* a = audioManager.get()) a->PlayRandomCowSound();
    if (animator) animator->Play("ObjectHit");
    StartCoroutine(DestroyObject());
}

// ---- bench ------------------------------------------------------------------------------------

void RandomFunnyBench::Fire() {
    PlaySound("Slide");
    if (Rigidbody2D* h = hat.get()) {
        // Must precede AddForce, as only a dynamic body responds to forces.
        h->SetBodyType(RigidbodyType2D::Dynamic);
        h->AddForce(roadside::KickImpulse(CarVelocity()), ForceMode2D::Impulse);
    }
    StartCoroutine(DestroyObject());
    Invoke([this] { StopRigidbodies(); }, roadside::kFreezeDelay, "StopRigidbodies");
}

Routine RandomFunnyBench::FindCar() {
    co_await Until{[] { return CarController::instance.get() != nullptr; }};
    std::vector<Collider2D*> parts;
    if (hat) parts.push_back(hat->gameObject()->GetComponent<Collider2D>());
    if (CarController* car = CarController::instance.get()) IgnoreCar(parts, *car);
    co_await Until{[] { return CurrentDriver() != nullptr; }};
    // Collected again because the wait may span many frames, in which the hat behind the raw
    // pointer could have gone.
    if (hat) parts = {hat->gameObject()->GetComponent<Collider2D>()};
    if (Driver* d = CurrentDriver()) IgnoreHead(parts, *d);
}

void RandomFunnyBench::StopRigidbodies() {
    // Takes the hat out of the simulation, so it stays where it landed.
    if (hat) hat->SetSimulated(false);
    StartCoroutine(DestroyObject());
}

// ---- snowman ----------------------------------------------------------------------------------

void RandomSnowman::Fire() {
    PlaySound("DriverCrack");
    // All parts are let loose, but only the second one gets the kick below; the others just fall.
    for (auto& rb : rigidbody2Ds)
        if (rb) rb->SetBodyType(RigidbodyType2D::Dynamic);
    if (rigidbody2Ds.size() > 1 && rigidbody2Ds[1])
        rigidbody2Ds[1]->AddForce(roadside::KickImpulse(CarVelocity()), ForceMode2D::Impulse);
    // Removal is started by StopRigidbodies, so the snowman stays at least for the freeze delay,
    // however fast the car leaves.
    Invoke([this] { StopRigidbodies(); }, roadside::kFreezeDelay, "StopRigidbodies");
}

Routine RandomSnowman::FindCar() {
    // Builds the list anew at each call, so no raw pointer is held across a wait. Empty entries
    // may be in it; the Ignore helpers skip them.
    auto parts = [this] {
        std::vector<Collider2D*> out;
        for (auto& c : colliders) out.push_back(c.get());
        return out;
    };
    co_await Until{[] { return CarController::instance.get() != nullptr; }};
    if (CarController* car = CarController::instance.get()) IgnoreCar(parts(), *car);
    co_await Until{[] { return CurrentDriver() != nullptr; }};
    if (Driver* d = CurrentDriver()) IgnoreHead(parts(), *d);
}

void RandomSnowman::StopRigidbodies() {
    for (auto& rb : rigidbody2Ds)
        if (rb) rb->SetSimulated(false);
    StartCoroutine(DestroyObject());
}

}  // namespace rov
