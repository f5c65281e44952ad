#include "track/placement.h"

#include "driving/car_controller.h"
#include "platform/render/sprite_renderer.h"
#include "profile/new_player.h"
#include "track/pickups.h"

namespace rov {

float ObjectPrefabLocationMaster::Next(const std::vector<float>& values, int& count) {
    if (values.empty()) return 0.0f;  // the placer refuses a zero distance with its own log line
    if (count >= 0 && count < static_cast<int>(values.size())) return values[static_cast<size_t>(count++)];
    return values.back();
}

void InstallPrefabLocationMaster() {
    PrefabRule::locationMasterFactory = [] { return std::make_shared<ObjectPrefabLocationMaster>(); };
}

namespace placement {

int CoinValueFor(float x, int r) {
    const int band = r <= 32 ? 0 : (r <= 65 ? 1 : 2);
    static constexpr int kTable[4][3] = {{50, 50, 100}, {50, 50, 250}, {50, 100, 250}, {100, 250, 1000}};
    const int row = x < 300.0f ? 0 : (x < 500.0f ? 1 : (x < 2000.0f ? 2 : 3));
    return kTable[row][band];
}

int CoinFaceIndex(int value) {
    switch (value) {
        case 100:
            return 1;
        case 250:
            return 2;
        case 1000:
            return 3;
        default:
            return 0;
    }
}

bool ShowRare(double balance, double threshold, int r) {
    return balance < threshold ? r <= 89 : r <= 9;
}

}  // namespace placement

namespace {

// Shown or hidden by the rule; an offered pickup is armed again.
void OfferRare(PickupBase* p, double balance, double threshold, int r) {
    if (!p) return;
    if (placement::ShowRare(balance, threshold, r)) {
        p->Arm();
    } else {
        p->gameObject()->SetActive(false);
    }
}

}  // namespace

void ObjectParentPrefabMaster::Arm(int r) {
    // Without a profile yet the balances count as empty: the rare pickups are offered often.
    NewPlayer* player = NewPlayer::instance.get();
    if (Coin* c = coin.get()) {
        c->value = placement::CoinValueFor(transform()->position().x, r);
        const size_t face = static_cast<size_t>(placement::CoinFaceIndex(c->value));
        if (c->spriteRenderer && face < coinValues.size()) c->spriteRenderer->sprite = coinValues[face];
        c->Arm();
    }
    if (Fuel* f = fuel.get()) {
        f->Arm();
        // The gauge measures to the can placed last, which always lies ahead of the car.
        if (CarController* car = CarController::instance.get()) car->fuelTransform = transform();
    }
    OfferRare(god.get(), player ? player->godMode : 0.0, placement::kGodModeThreshold, r);
    OfferRare(boost.get(), player ? player->boost : 0, placement::kBoostThreshold, r);
    OfferRare(gem.get(), player ? player->gems : 0, placement::kGemThreshold, r);
}

}  // namespace rov
