/*
 * Runs the purchase of garage tiles and keeps their price boxes in step with the player's coins.
 * Each tile waits for a profile, reads its ownership and price once, and then compares price and
 * coins every frame until it is bought or awaiting confirmation. TryBuyItem is the tap handler:
 * the first tap asks, the second calls Buy, which takes the coins, marks ownership, selects the
 * item and saves. The bought flag can also be set from outside by SetBuyableItems, and Update then
 * removes the box. The picture classes at the end follow the selection or a preference and change
 * no ownership.
 */
#include "garage/buyable_items.h"

#include "garage/garage_common.h"
#include "garage/tiles.h"
#include "garage/upgrades.h"
#include "look/palette.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/services/analytics.h"
#include "platform/ui/animator.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "profile/new_player.h"
#include "profile/save_system.h"
#include "profile/selector_manager.h"
#include "profile/vehicle_mapping.h"

namespace rov {

namespace {
template <typename Array>
std::uint32_t At(const Array& a, int index) {
    return index >= 0 && index < static_cast<int>(a.size()) ? a[static_cast<size_t>(index)] : 0u;
}

// An index outside the array reads as not owned, so callers can pass number - 1 even when the
// number is 0.
bool Flag(const SharedArray<bool>& flags, int index) {
    return index >= 0 && index < flags.Length() && flags[static_cast<size_t>(index)];
}

void SetFlag(SharedArray<bool>& flags, int index) {
    if (index >= 0 && index < flags.Length()) flags[static_cast<size_t>(index)] = true;
}
}  // namespace

std::uint32_t BuyableItem::TablePrice() const {
    if (type == "Vehicle") return At(vehiclePrices, id - 1);
    if (type == "Character") return At(characterPrices, id - 1);
    if (type == "Level") return At(levelPrices, id - 1);
    return 0;
}

bool BuyableItem::OwnedInProfile() const {
    NewPlayer* p = garage::Player();
    if (!p) return false;
    // The profile numbers vehicles differently from the tiles, so the tile number is mapped first.
    // Characters and levels use the tile number directly.
    if (type == "Vehicle") return Flag(p->vehicle, VehicleMapping::ProfileVehicle(id) - 1);
    if (type == "Character") return Flag(p->character, id - 1);
    if (type == "Level") return Flag(p->level, id - 1);
    return false;
}

void BuyableItem::Start() {
    if (garage::Player()) Init();
}

void BuyableItem::Init() {
    initialised_ = true;
    // Buy and SetBuyableItems use this stored number to find the ownership flag.
    newPlayerVehicleID = VehicleMapping::ProfileVehicle(id);
    bought = OwnedInProfile();
    if (bought) {
        Play("Bought");
        state = EnumState::BOUGHT;
        ShowColorWheel();
        price = 0;
    } else {
        price = TablePrice();
    }
    CheckMorphNeed();
}

void BuyableItem::Update() {
    if (!initialised_) {
        // The profile may appear after the tile; nothing is priced until it does.
        if (!garage::Player()) return;
        Init();
    }
    // Skipped while a confirmation is pending, because the morph would clear buying and overwrite
    // the question. Running it every other frame picks up coins gained or spent elsewhere.
    if (!buying) CheckMorphNeed();
    // Runs once per tile, whether bought was set by Init, Buy or SetBuyableItems. After that the
    // price box is gone for good.
    if (bought && !killed) {
        killed = true;
        Play("Bought");
        ShowColorWheel();
        if (BoxTemplate* box = GetComponentInChildren<BoxTemplate>(true)) Destroy(box->gameObject());
    }
}

void BuyableItem::ShowColorWheel() {
    if (type != "Vehicle" || !colorWheel) return;
    SelectorManager* s = garage::Selector();
    // Skins are looked up by tile index, not by the profile's vehicle number.
    if (s && s->HasSkins(id - 1)) garage::SetActive(colorWheel.get(), true);
}

void BuyableItem::CheckMorphNeed() {
    if (bought) return;
    // Having exactly the price is enough: 1000 coins buy a tile that costs 1000.
    if (garage::Coins() < std::int64_t(price)) {
        MorphInShop();
        state = EnumState::cannotBuy;
    } else {
        MorphInCheck();
        state = EnumState::canBuy;
    }
}

void BuyableItem::CancelOtherButtons() {
    for (auto& other : otherButtons)
        if (other && other.get() != this && other->buying) other->MorphInCheck();
}

void BuyableItem::TryBuyItem() {
    // Comes before the bought test, so tapping an owned tile also withdraws a question open on
    // another listed tile.
    CancelOtherButtons();
    if (bought) return;
    switch (state) {
        case EnumState::cannotBuy:
            buying = false;
            garage::SetActive(cancelButton.get(), false);
            if (toggle) toggle->Toggle();
            return;
        case EnumState::shouldBuy:
            // Buy can fail without an exception, for instance when the coins cannot be taken, so
            // the bought flag decides whether the tile becomes owned or goes back to showing its
            // price.
            Buy();
            buying = false;
            garage::SetActive(cancelButton.get(), false);
            if (bought) {
                Play("Bought");
                state = EnumState::BOUGHT;
            } else {
                CheckMorphNeed();
            }
            return;
        case EnumState::canBuy:
            // The state dates from the last check, so coins are compared again. If they have run
            // short, nothing changes here and the next Update moves the tile to cannotBuy.
            if (garage::Coins() < std::int64_t(price)) return;
            MorphInBuying();
            buying = true;
            state = EnumState::shouldBuy;
            return;
        case EnumState::BOUGHT:
            return;
    }
}

void BuyableItem::Buy() {
    NewPlayer* player = garage::Player();
    SelectorManager* selector = garage::Selector();
    if (!player) return;
    // The debit comes first, so a refusal leaves ownership, selection and the save untouched.
    if (!player->DebitCoins(price)) {
        Log::Warning("purchase of {}{}: {} coins could not be taken, nothing bought", type, id, price);
        return;
    }
    if (type == "Vehicle") {
        // Ownership is stored under the profile's number, while the selection below takes the tile
        // number.
        SetFlag(player->vehicle, newPlayerVehicleID - 1);
        if (selector) selector->vehicleID = id;
        ShowColorWheel();
    } else if (type == "Character") {
        SetFlag(player->character, id - 1);
        if (selector) selector->characterID = id;
    } else if (type == "Level") {
        SetFlag(player->level, id - 1);
        if (selector) selector->levelID = id;
    }
    bought = true;

    const std::string name = type + std::to_string(id);
    // The purchase button may sit on a different object from the selectable tile. Its own
    // component is used only if the object is named like "Vehicle3"; otherwise all tiles, inactive
    // ones included, are searched for that name.
    SelectDeselect* tile = gameObject()->name == name ? GetComponent<SelectDeselect>() : nullptr;
    if (!tile) {
        for (SelectDeselect* s : FindObjectsOfType<SelectDeselect>(true))
            if (s->gameObject()->name == name) {
                tile = s;
                break;
            }
    }
    // Now owned, so this stores the selection keys and centres the carousel on the tile.
    if (tile) tile->AlterSelection(name);

    // Saved last, so the coins taken and the ownership gained are written together.
    SaveSystem::Save(*player);
    garage::LogAnalytics(analytics::kEventLevelUp, name);
}

void BuyableItem::ChangeSkin() {
    if (!bought) return;
    if (SelectorManager* s = garage::Selector()) s->ChangeSkin();
}

void BuyableItem::Play(const char* s) {
    if (templ && templ->animator) templ->animator->Play(s);
}

// Rewrites the price text, which also removes the " ?" of a dropped question. The state is left
// alone; CheckMorphNeed sets it.
void BuyableItem::MorphInCheck() {
    buying = false;
    if (!templ) return;
    if (templ->priceText) templ->priceText->color = look::kPriceText;
    if (price != 0) {
        if (templ->priceText) templ->priceText->text = std::to_string(price);
        Play("Check");
    } else {
        if (templ->priceText) templ->priceText->text.clear();
        Play("Bought");
    }
}

void BuyableItem::MorphInShop() {
    buying = false;
    if (!templ) return;
    if (templ->priceText) {
        templ->priceText->color = look::kShortfallRed;
        // Shows what is missing as a negative number: 400 coins against a price of 1000 reads
        // -600.
        if (price != 0) templ->priceText->text = std::to_string(garage::Coins() - std::int64_t(price));
    }
    if (!bought) Play("Shop");
}

void BuyableItem::MorphInBuying() {
    // Appends to the price already shown, giving "1000 ?". TryBuyItem moves to shouldBuy right
    // after, so a second tap does not append again.
    if (templ && templ->priceText) templ->priceText->text += " ?";
    Play("Confirm");
    garage::SetActive(cancelButton.get(), true);
}

void BuyCancelButton::OnClick() {
    // Clearing the flag is enough: each tile's next Update runs CheckMorphNeed again, which
    // restores its price text and state.
    for (auto& b : buying)
        if (b) b->buying = false;
    garage::HideParentOf(this);
}

// ------------------------------------------------------------------------------------------------

std::vector<BuyableItem*> SetBuyableItems(NewPlayer& player) {
    std::vector<BuyableItem*> items = FindObjectsOfType<BuyableItem>(true);
    for (BuyableItem* item : items) {
        bool owned;
        if (item->type == "Vehicle")
            owned = Flag(player.vehicle, item->newPlayerVehicleID - 1);
        else if (item->type == "Character")
            owned = Flag(player.character, item->id - 1);
        else if (item->type == "Level")
            owned = Flag(player.level, item->id - 1);
        else
            continue;
        // Only the flag and state change here; the tile's own Update does the visual part. A
        // vehicle tile whose mapped number is still 0 reads as not owned until Init looks it up.
        item->bought = owned;
        if (owned) item->state = BuyableItem::EnumState::BOUGHT;
    }
    return items;
}

void GetNewPlayerMan::SetBuyableItems() {
    if (NewPlayer* p = garage::Player()) p->SetBuyableItems();
}

namespace {
// The profile's marking works on the garage's tiles.
[[maybe_unused]] const bool kMarkingInstalled = [] {
    // Set during static initialisation, so the profile can reach the garage's tiles through a
    // hook. Results are handed back as plain Component references.
    NewPlayer::markBuyableItems = [](NewPlayer& player) {
        std::vector<Ref<Component>> found;
        for (BuyableItem* item : rov::SetBuyableItems(player)) found.push_back(Ref<Component>(item));
        return found;
    };
    return true;
}();
}  // namespace

// ------------------------------------------------------------------------------------------------

void ImageHolder::ChangeSprite() {
    if (!target) return;
    SelectorManager* s = garage::Selector();
    if (!s) return;
    auto pick = [](const std::vector<SpriteRef>& list, int index) -> SpriteRef {
        return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<size_t>(index)]
                                                                   : nullptr;
    };
    SpriteRef next;
    if (nickname == "Vehicle") {
        const int v = s->vehicleID;
        // Selecting an item that is not owned leaves the last picture in place.
        if (v < 1 || !garage::OwnsVehicleTile(v)) return;
        // Tile 7 has a picture per skin, so the skin index chooses from its own list. With too few
        // stored skins it uses skin 0; other tiles use their number - 1.
        if (v == 7) {
            const int skin = s->vehicleSkin.size() > 6 ? s->vehicleSkin[6] : 0;
            next = pick(tile7Sprites, skin);
        } else {
            next = pick(sprites, v - 1);
        }
    } else if (nickname == "Character") {
        if (!garage::OwnsCharacterIndex(s->characterID - 1)) return;
        next = pick(sprites, s->characterID - 1);
    } else if (nickname == "Level") {
        if (!garage::OwnsLevelIndex(s->levelID - 1)) return;
        next = pick(sprites, s->levelID - 1);
    } else {
        return;
    }
    // A missing sprite or an index outside the list keeps the current picture instead of blanking
    // it.
    if (next) target->sprite = next;
}

void SpriteSwap::SwapSprite() {
    if (!target) return;
    const int v = Prefs::GetInt(nickname, 0);
    // Any value other than 1, including an unset preference, shows the first sprite.
    target->sprite = v == 1 ? sprites[1] : sprites[0];
}

}  // namespace rov
