/*
 * Prices and sells upgrades for the engine, fuel tank and grip of the selected vehicle.
 * UpgradableVehiclePart refreshes its price and state on each update until a first tap sets
 * `buying`; a second tap then goes through BuyPart, which takes the coins and has
 * PowerUpVehiclePart raise the part. The price depends on the vehicle's live rank and level, so
 * raising a part also changes what the next step costs. The buttons reach the pricing through
 * PowerUpVehiclePart::instance, and without it they keep their last price and buy nothing.
 */
#include "garage/upgrades.h"

#include "garage/info_panels.h"

#include "garage/garage_common.h"
#include "garage/tiles.h"
#include "look/palette.h"
#include "platform/core/log.h"
#include "platform/ui/animator.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "profile/catalogue.h"
#include "profile/new_player.h"
#include "profile/save_system.h"
#include "profile/selector_manager.h"
#include "profile/vehicle.h"
#include "profile/vehicle_mapping.h"

namespace rov {

// Sets fixed states and does not flip them, so a second call changes nothing. An object in both
// lists ends up inactive.
void UIToggle::Toggle() {
    for (auto& o : activeObjects)
        if (o) garage::SetActive(o.get(), true);
    for (auto& o : inactiveObjects)
        if (o) garage::SetActive(o.get(), false);
}

// ------------------------------------------------------------------------------------------------

float PowerUpVehiclePart::Multiplier(int tile) {
    if (tile == 7) return 6.5f;
    if (tile == 8) return 7.0f;
    return static_cast<float>(tile);
}

// Rank 2, level 3 on tile 7 reads row 3, column 1: 3250 * 6.5 = 21125.
std::uint32_t PowerUpVehiclePart::Cost(int tile, int rank, int level) const {
    if (rank < 1 || rank > RANKCAP || level < 1 || level > LEVELCAP) return 0;
    std::uint32_t base;
    if (level < LEVELCAP) {
        base = matrixPrice[static_cast<size_t>(level)][static_cast<size_t>(rank - 1)];
    } else {
        // The step to the next rank is priced in the new rank's column: rank 2 at level 6 reads
        // row 0, column 2, which is 6000. Rank 5 has no next column, so it must return before the
        // lookup.
        if (rank == RANKCAP) return 0;
        base = matrixPrice[0][static_cast<size_t>(rank)];
    }
    // Single precision on purpose: the prices players have seen were computed that way.
    const float cost = static_cast<float>(base) * Multiplier(tile);
    // Converting a negative float to an unsigned type is undefined, and a tile number below 0
    // would produce one.
    return cost > 0.0f ? static_cast<std::uint32_t>(cost) : 0u;
}

// The selector counts vehicles from 1, with lower values meaning none chosen; the catalogue counts
// from 0.
Vehicle* PowerUpVehiclePart::SelectedVehicle() {
    SelectorManager* s = garage::Selector();
    if (!s || s->vehicleID < 1) return nullptr;
    return CatalogueObjects::VehicleAt(s->vehicleID - 1);
}

namespace {
struct PartFields {
    std::uint16_t* rank;
    std::uint16_t* level;
};
// Returns pointers into the live record, so a change made through them is a change to the vehicle
// itself. Grip is handled after the switch, which gives the function a return on every path.
PartFields Fields(Vehicle& v, UpgradePart part) {
    switch (part) {
        case UpgradePart::Engine:
            return {&v.rankEngine, &v.levelEngine};
        case UpgradePart::Fuel:
            return {&v.rankFuel, &v.levelFuel};
        case UpgradePart::Grip:
            break;
    }
    return {&v.rankGrip, &v.levelGrip};
}
}  // namespace

std::uint32_t PowerUpVehiclePart::GetCost(UpgradePart part) const {
    SelectorManager* s = garage::Selector();
    Vehicle* v = SelectedVehicle();
    // Reads row 1, column 0 for tile 1, which is 200 * 1 = 200.
    if (!s || !v) return Cost(1, 1, 1);
    PartFields f = Fields(*v, part);
    return Cost(s->vehicleID, *f.rank, *f.level);
}

// Uses the same limits as Cost, so a state that Cost rejects is not moved either. Rank 2, level 6
// becomes rank 3, level 1.
bool PowerUpVehiclePart::Advance(std::uint16_t& rank, std::uint16_t& level) {
    if (rank < 1 || rank > RANKCAP || level < 1 || level > LEVELCAP) return false;
    if (level < LEVELCAP) {
        ++level;
        return true;
    }
    if (rank < RANKCAP) {
        level = 1;
        ++rank;
        return true;
    }
    return false;
}

void PowerUpVehiclePart::Power(UpgradePart part) {
    Vehicle* v = SelectedVehicle();
    SelectorManager* s = garage::Selector();
    if (!v || !s) {
        Log::Warning("upgrade: no selected vehicle to raise");
        return;
    }
    PartFields f = Fields(*v, part);
    Advance(*f.rank, *f.level);
    // The catalogue is indexed by tile number, but the save file has its own numbering, so the id
    // goes through VehicleMapping. The record is written even when Advance did not move.
    SaveSystem::Save(*v, VehicleMapping::FileIndex(s->vehicleID));
}

// ------------------------------------------------------------------------------------------------

void UpgradableVehiclePart::Update() {
    // A refresh during a pending purchase would set the state back to canBuy and lose the first
    // tap.
    if (!buying) CheckMorphNeed();
}

void UpgradableVehiclePart::CheckPrice() {
    PowerUpVehiclePart* power = PowerUpVehiclePart::instance.get();
    if (!power) return;
    // A vehicle not owned yet shows what its first step will cost, as the Tuning panel beside it
    // does; it cannot be bought on that page (TryBuy refuses).
    if (scrollSnap && !PageVehicleOwned()) {
        price = std::stoi(GenerateCarTunings::twoHundred);
        return;
    }
    if (typeOfPart == "Engine")
        price = power->GetEngineUpgradeCost();
    else if (typeOfPart == "Fuel")
        price = power->GetFuelUpgradeCost();
    else if (typeOfPart == "Grip")
        price = power->GetGripUpgradeCost();
}

// Price 0 means there is no further step. The Check look is applied on each call, which keeps the
// price text current, while the Shop and MAX looks are applied only on entering their state.
void UpgradableVehiclePart::CheckMorphNeed() {
    CheckPrice();
    const std::int64_t coins = garage::Coins();
    if (price != 0 && coins >= price) {
        MorphButtonInCheckState();
        state = EnumState::canBuy;
    } else if (price != 0) {
        if (state != EnumState::cannotBuy) MorphButtonInShopState();
        state = EnumState::cannotBuy;
    } else if (state != EnumState::MAX) {
        buying = false;
        Play("MAX");
        state = EnumState::MAX;
    }
}

bool UpgradableVehiclePart::PageVehicleOwned() const {
    // The page on screen, not the stored selection: an unowned vehicle's page cannot be upgraded.
    const int page = scrollSnap ? scrollSnap->currentPage() : 0;
    return garage::OwnsVehicleIndex(VehicleMapping::FileIndexOfTileIndex(page));
}

void UpgradableVehiclePart::TryBuy() {
    // Only one button should await confirmation. The others lose `buying` here, and their own next
    // Update moves them out of shouldBuy.
    CancelOtherButtons();
    switch (state) {
        case EnumState::cannotBuy:
            buying = false;
            garage::SetActive(cancelButton.get(), false);
            if (toggle) toggle->Toggle();
            return;
        case EnumState::canBuy:
            if (!PageVehicleOwned()) return;
            // The state dates from the last refresh, so price and coins are checked again before
            // the purchase is offered.
            CheckPrice();
            if (price == 0) {
                state = EnumState::MAX;
                return;
            }
            if (garage::Coins() < price) return;
            MorphButtonInBuyState();
            buying = true;
            state = EnumState::shouldBuy;
            return;
        case EnumState::shouldBuy:
            if (!PageVehicleOwned()) return;
            if (typeOfPart == "Engine")
                BuyEngine();
            else if (typeOfPart == "Fuel")
                BuyFuel();
            else if (typeOfPart == "Grip")
                BuyGrip();
            // Rank and level have changed, so the next step is priced at once and the state leaves
            // shouldBuy. With 1000 coins and a price of 750, 250 remain to compare with the new
            // price.
            CheckMorphNeed();
            buying = false;
            garage::SetActive(cancelButton.get(), false);
            return;
        case EnumState::MAX:
            return;
    }
}

void UpgradableVehiclePart::BuyPart(UpgradePart part) {
    NewPlayer* player = garage::Player();
    PowerUpVehiclePart* power = PowerUpVehiclePart::instance.get();
    if (!player || !power) return;
    // The vehicle file and the coins in the profile file are kept or lost together.
    SaveSystem::Group together;
    // The coins are taken first, so a refused debit returns before the part is raised. The amount
    // is the price from the first tap, as Update does not recompute it while `buying` is set.
    if (!player->DebitCoins(price)) {
        Log::Warning("upgrade {}: {} coins could not be taken, nothing bought", typeOfPart, price);
        return;
    }
    power->Power(part);
    // The coins go with the upgrade: both are on disk before the next frame.
    SaveSystem::Save(*player);
}

void UpgradableVehiclePart::CancelOtherButtons() {
    for (auto& other : otherButtons)
        if (other && other.get() != this && other->buying) other->MorphButtonInCheckState();
}

void UpgradableVehiclePart::Play(const char* s) {
    if (templ && templ->animator) templ->animator->Play(s);
}

void UpgradableVehiclePart::SetPriceText(const std::string& text, bool shortfall) {
    if (!templ || !templ->priceText) return;
    templ->priceText->text = text;
    templ->priceText->color = shortfall ? look::kShortfallRed : look::kPriceText;
}

void UpgradableVehiclePart::MorphButtonInCheckState() {
    buying = false;
    CheckPrice();
    SetPriceText(price != 0 ? std::to_string(price) : std::string(), false);
    if (templ) garage::SetActive(templ->questionMark.get(), false);
    Play("Check");
}

void UpgradableVehiclePart::MorphButtonInShopState() {
    buying = false;
    CheckPrice();
    if (templ && templ->priceText) {
        templ->priceText->color = look::kShortfallRed;
        // Shows the shortfall as a negative number: 150 coins against a price of 200 gives "-50".
        // The cast keeps the subtraction out of 32-bit unsigned arithmetic, where it would wrap.
        if (price != 0) templ->priceText->text = std::to_string(garage::Coins() - std::int64_t(price));
    }
    Play("Shop");
}

// Changes only the visuals; TryBuy sets `buying` and the state after this call.
void UpgradableVehiclePart::MorphButtonInBuyState() {
    Play("Upgrade");
    garage::SetActive(cancelButton.get(), true);
}

// Clearing the flags is enough to cancel: each button's next Update works out its state afresh
// from price and coins.
void UpgradeCancelButton::OnClick() {
    for (auto& b : buying)
        if (b) b->buying = false;
    garage::HideParentOf(this);
}

}  // namespace rov
