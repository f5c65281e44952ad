/*
 * Pays out track pickups on contact and keeps the fuel gauge's artwork and distance text current.
 * A trigger entry goes to Contact, which latches collected, calls the subclass's Credit and then
 * plays the sound and animation; Arm releases the latch so the same object can be collected again.
 * Rewards go to the shared car and player profile, and a missing one is skipped. The gauge is tied
 * to the cans through the car's fuelTransform: collecting fuel empties it, and Refresh reads it on
 * each Update.
 */
#include "track/pickups.h"

#include <cmath>

#include "driving/car_controller.h"
#include "platform/physics/physics.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/animator.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "presentation/audio_manager.h"
#include "profile/new_player.h"
#include "profile/selector_manager.h"

namespace rov {

namespace pickups {

bool IsElectricVehicle(int vehicleID) {
    return vehicleID == 5 || vehicleID == 7;
}

bool SelectedVehicleIsElectric() {
    SelectorManager* s = SelectorManager::instance.get();
    return s && IsElectricVehicle(s->vehicleID);
}

std::string FuelDistanceText(float fill, bool hasCan, float canX, float carX) {
    // A fill of exactly 0.73 already shows nothing, and so does NaN, because the test is negated.
    if (!hasCan || !(fill < kLowFuelFill)) return "";
    // A can at 120.4 with the car at 100 reads "20m"; the absolute value keeps a can behind the
    // car from showing a minus sign.
    const long long metres = std::llround(std::fabs(canX - carX));
    return std::to_string(metres) + "m";
}

}  // namespace pickups

// ---- shared contact rule ------------------------------------------------------------------------

void PickupBase::OnEnable() {
    // Later enables skip the lookups and FirstEnable. The copy constructor leaves lookedUp_ out,
    // so a copied pickup does its own.
    if (lookedUp_) return;
    lookedUp_ = true;
    if (!animator) animator = GetComponent<Animator>();
    if (GameObject* a = GameObject::Find(pickups::kAudioObject))
        audioManager = a->GetComponent<AudioManager>();
    FirstEnable();
}

void PickupBase::OnTriggerEnter2D(Collider2D& other) {
    Contact(other.gameObject());
}

bool PickupBase::Contact(GameObject* other) {
    if (!other || !(other->CompareTag("Player") || other->CompareTag("Driver")) || collected) return false;
    // Set first: the car body and the driver can both enter in the same physics step.
    collected = true;
    Credit();
    if (AudioManager* a = audioManager.get()) a->Play(SoundName());
    if (Animator* an = animator.get()) an->Play(CollectState());
    return true;
}

void PickupBase::Arm() {
    gameObject()->SetActive(true);
    collected = false;
    if (Animator* an = animator.get()) an->Play("Awake");
}

// ---- rewards ------------------------------------------------------------------------------------

void Coin::Credit() {
    if (CarController* car = CarController::instance.get()) car->coins += value;
    // The profile's coin credit counts the current event's coins (dec2Coins) too.
    if (NewPlayer* p = NewPlayer::instance.get()) p->CreditCoins(value);
}

void Gem::Credit() {
    NewPlayer* p = NewPlayer::instance.get();
    if (!p) return;
    // A refused credit leaves both tallies untouched.
    if (p->CreditGems(1)) {
        // Lifetime and event tallies, not balances: they carry no guard.
        p->allGems += 1;
        p->decGems += 1;
    }
}

void Fuel::Credit() {
    if (CarController* car = CarController::instance.get()) {
        // Fills the tank completely, however much was left.
        car->fuelCapacityCurrent = car->fuelCapacityMax;
        // With no can to measure to, the gauge text stays blank until another can is placed.
        car->fuelTransform = Ref<Transform>();
    }
}

void Fuel::FirstEnable() {
    // A short list or an empty slot leaves the present sprite in place.
    const size_t i = pickups::SelectedVehicleIsElectric() ? 1 : 0;
    if (spriteRenderer && i < sprites.size() && sprites[i]) spriteRenderer->sprite = sprites[i];
}

void Boost::Credit() {
    if (NewPlayer* p = NewPlayer::instance.get()) p->CreditBoost(1);
}

void GodMode::Credit() {
    if (NewPlayer* p = NewPlayer::instance.get()) p->CreditGodMode(value);
}

// ---- fuel gauge ---------------------------------------------------------------------------------

void FuelArtWorkReplacer::OnEnable() {
    if (!setUp_) SetUp();
}

void FuelArtWorkReplacer::SetUp() {
    // Set here rather than in OnEnable, so a direct call to SetUp also counts as the one setup.
    setUp_ = true;
    const size_t i = pickups::SelectedVehicleIsElectric() ? 1 : 0;
    if (Image* icon = fuelImage.get()) {
        if (i < sprites.size() && sprites[i]) icon->sprite = sprites[i];
        icon->color = Color::white();
    }
    if (Image* fill = substanceColor.get()) {
        const SpriteRef& s = i == 1 ? electricSprite : gasSprite;
        if (s) fill->sprite = s;
        fill->color = Color::white();
    }
    if (Animator* a = animator.get()) a->Play("Refuel");
}

void FuelArtWorkReplacer::Update() {
    Refresh();
}

void FuelArtWorkReplacer::Refresh() {
    Text* text = distanceToFuel.get();
    if (!text) return;
    CarController* car = CarController::instance.get();
    Transform* can = car ? car->fuelTransform.get() : nullptr;
    // Without a fill image the tank counts as full, which keeps the text blank.
    const float fill = substanceColor ? substanceColor->fillAmount : 1.0f;
    text->text = pickups::FuelDistanceText(fill, can != nullptr, can ? can->position().x : 0.0f,
                                           car ? car->transform()->position().x : 0.0f);
}

}  // namespace rov
