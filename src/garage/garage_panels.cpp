// The counters, the selection pictures and the wiring that links the panels to each other.
#include "garage/garage_panels.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "garage/buyable_items.h"
#include "garage/garage_art.h"
#include "garage/garage_texts.h"
#include "garage/info_panels.h"
#include "garage/panel_parts.h"
#include "garage/shop.h"
#include "garage/shop_settings.h"
#include "garage/tiles.h"
#include "garage/upgrades.h"
#include "garage/vehicle_art.h"
#include "look/palette.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui.h"
#include "profile/selector_manager.h"
#include "profile/variables_namespace.h"
#include "track/collectibles_manager.h"

namespace rov {

using namespace panel_parts;

// Each slot gets a pill carrying a disc, an icon and a text. Pills are 265 wide at a step of 285,
// which leaves gaps of 20; the fourth starts at 855 and ends at 1120, inside the bar's 1140.
RectTransform* BuildCounters(Transform* parent, GarageWidgets& w) {
    RectTransform* bar = ui::MakeRect(parent, "Counters", ui::kTopLeft, {30, -24}, {1140, 84});
    struct Slot {
        const char* name;
        const char* text;
        SpriteRef icon;
        const char* start;
    };
    const Slot slots[] = {{"CoinCounter", "CoinText", garage_art::Coin(), "0"},
                          {"GemCounter", "GemText", garage_art::Gem(), "0"},
                          {"BoostCounter", "BoostText", garage_art::BoostIcon(), "0"},
                          {"GodCounter", "GodText", garage_art::GodIcon(), "0.00"}};
    auto* counters = bar->gameObject()->AddComponent<CollectiblesManager>();
    Text* texts[4] = {};
    for (int i = 0; i < 4; ++i) {
        Image* pill = Img(bar->transform(), slots[i].name, look::kDeepBlue.WithAlpha(0.82f), ui::kLeft,
                          {i * 285.0f, 0}, {265, 84}, 42);
        Image* disc = Img(pill->transform(), std::string(slots[i].name) + "Disc",
                          look::kWhite.WithAlpha(0.14f), ui::kLeft, {6, 0}, {72, 72}, 36);
        Pic(disc->transform(), std::string(slots[i].name) + "Icon", slots[i].icon, ui::kCenter, {0, 0},
            {58, 58});
        texts[i] = Txt(pill->transform(), slots[i].text, slots[i].start, 40, Color::white(),
                       TextAnchor::MiddleLeft, ui::kLeft, {92, 0}, {160, 70}, true);
    }
    // The texts are matched by position, so this order must follow slots: coin, gem, boost, god.
    // Reordering one list alone would show a balance beside the wrong icon.
    counters->CoinTextMain = texts[0];
    counters->GemTextMain = texts[1];
    counters->BoostTextMain = texts[2];
    counters->GodTextMain = texts[3];
    w.counters = counters;
    return bar;
}

// The nickname picks the picture set and is compared exactly; any other value leaves the set
// empty, and the image gets no sprite here. Pictures are stored from 0, so tile or number n sits
// at sprites[n - 1].
ImageHolder* AddSelectionPicture(Transform* parent, const std::string& name, const std::string& nickname,
                                 Vector2 anchor, Vector2 pos, Vector2 size) {
    Image* img = Img(parent, name, Color::white(), anchor, pos, size);
    img->preserveAspect = true;
    auto* h = img->gameObject()->AddComponent<ImageHolder>();
    h->nickname = nickname;
    h->target = img;
    if (nickname == "Vehicle") {
        for (int t = 1; t <= VariablesNamespace::NUMBEROFVEHICLES; ++t)
            h->sprites.push_back(garage_art::Vehicle(t, 0));
        // Tile 7 also gets one picture per skin; its entry k = 0 is the same picture as the one
        // for tile 7 in sprites.
        for (int k = 0; k < garage_art::SkinCount(7); ++k)
            h->tile7Sprites.push_back(garage_art::Vehicle(7, k));
    } else if (nickname == "Character") {
        for (int n = 1; n <= VariablesNamespace::NUMBEROFCHARACTERS; ++n)
            h->sprites.push_back(garage_art::Character(n));
    } else if (nickname == "Level") {
        for (int n = 1; n <= VariablesNamespace::NUMBEROFLEVELS; ++n)
            h->sprites.push_back(garage_art::LevelPicture(n));
    }
    if (!h->sprites.empty()) img->sprite = h->sprites[0];
    return h;
}

// Works from what the builders stored in w and skips widgets that are null, so a scene that built
// only some panels can be wired too. Lists are assigned whole or cleared before they are filled,
// so a second run replaces the links instead of doubling them.
void FinishGarageWiring(GarageWidgets& w) {
    // The tiles are given the object that holds the cancel button, while the carousels and
    // selectors get the button itself. The holder stays null when there is no button or it has no
    // parent.
    GameObject* buyHolder = nullptr;
    if (w.buyCancel) {
        if (Transform* parent = w.buyCancel->transform()->parent()) buyHolder = parent->gameObject();
    }
    std::vector<Ref<BuyableItem>> allTiles;
    // Covers the three carousels whose tiles are vehicles, drivers and levels; the shop carousel
    // only needs the cancel button, set after the loop.
    for (GarageCarousel* c : {w.vehicles.get(), w.characters.get(), w.levels.get()}) {
        if (!c) continue;
        // Tile siblings and ids are taken from the object names, so renaming a tile object changes
        // how it is wired.
        SelectDeselect::DeriveTileWiring(c->transform());
        c->cancelButton = w.buyCancel;
        for (auto& sd : c->selectors) {
            if (!sd) continue;
            sd->cancelButton = w.buyCancel;
            sd->carousel = c;
            if (BuyableItem* item = sd->GetComponent<BuyableItem>()) {
                item->cancelButton = buyHolder;
                item->toggle = w.openShop;
                allTiles.push_back(item);
            }
        }
    }
    if (w.shop) w.shop->cancelButton = w.buyCancel;
    // One cancel button serves vehicles, drivers and levels, so it takes the buyable tiles of all
    // three carousels together.
    if (w.buyCancel) w.buyCancel->buying = allTiles;

    GameObject* upgradeHolder = nullptr;
    if (w.upgradeCancel) {
        if (Transform* parent = w.upgradeCancel->transform()->parent()) upgradeHolder = parent->gameObject();
        w.upgradeCancel->buying = w.upgrades;
    }
    for (auto& u : w.upgrades) {
        if (!u) continue;
        u->toggle = w.openShop;
        u->scrollSnap = w.vehicles;
        u->cancelButton = upgradeHolder;
        // Each upgrade button lists the others but not itself: engine gets fuel and grip, fuel
        // gets engine and grip.
        u->otherButtons.clear();
        for (auto& other : w.upgrades)
            if (other != u) u->otherButtons.push_back(other);
    }
    if (w.vehicles) w.vehicles->upgradeButtons = w.upgrades;
    if (w.powerUp) w.powerUp->scrollSnap = w.vehicles;
    if (w.tunings) w.tunings->scrollSnap = w.vehicles;
    if (w.characterInfo) w.characterInfo->scrollSnap = w.characters;
    if (w.levelInfo) w.levelInfo->scrollSnap = w.levels;

    GameObject* coinHolder = nullptr;
    if (w.coinCancel) {
        if (Transform* parent = w.coinCancel->transform()->parent()) coinHolder = parent->gameObject();
        w.coinCancel->buying = w.coinPacks;
        w.coinCancel->buyBoost = w.boost;
        w.coinCancel->buyGod = w.god;
    }
    // Boost, god and the coin packs all refer to one another and share one cancel holder, so a new
    // kind of button in this group has to be linked from each side and added to coinCancel.
    if (w.boost) {
        w.boost->godButton = w.god;
        w.boost->otherButtons = w.coinPacks;
        w.boost->cancelButton = coinHolder;
    }
    if (w.god) {
        w.god->boostButton = w.boost;
        w.god->otherButtons = w.coinPacks;
        w.god->cancelButton = coinHolder;
    }
    for (auto& coin : w.coinPacks) {
        if (!coin) continue;
        coin->otherButtons.clear();
        for (auto& other : w.coinPacks)
            if (other != coin) coin->otherButtons.push_back(other);
        coin->boostButton = w.boost;
        coin->godButton = w.god;
        coin->cancelButton = coinHolder;
    }
    if (w.openShop) {
        // The shop toggle's list holds the driver and level panels, as far as they were built; the
        // vehicle widgets are not in it.
        w.openShop->inactiveObjects.clear();
        if (w.characterPanel) w.openShop->inactiveObjects.push_back(w.characterPanel);
        if (w.levelPanel) w.openShop->inactiveObjects.push_back(w.levelPanel);
    }

    // Cancel buttons and the window above everything else beside them.
    if (upgradeHolder) upgradeHolder->transform()->SetAsLastSibling();
    // Each call moves its object to the end of its parent's children, so among objects with the
    // same parent the later call ends up on top. The god window comes last and therefore covers
    // the shop panel and the cancel holders.
    if (w.shopPanel) w.shopPanel->transform()->SetAsLastSibling();
    if (buyHolder) buyHolder->transform()->SetAsLastSibling();
    if (coinHolder) coinHolder->transform()->SetAsLastSibling();
    if (w.godWindow) w.godWindow->transform()->SetAsLastSibling();
}

// The wiring has to come after the builders: it reads the widgets they store in w, and a panel
// built later would stay unlinked.
GarageWidgets BuildGarageWidgets(Transform* parent) {
    GarageWidgets w;
    BuildCounters(parent, w);
    BuildVehicleCarousel(parent, w);
    BuildUpgradeButtons(parent, w);
    BuildTuningPanel(parent, w);
    BuildCharacterPanel(parent, w);
    BuildLevelPanel(parent, w);
    BuildShopPanel(parent, w);
    BuildPurchaseCancel(parent, w);
    BuildGodWindow(parent, w);
    FinishGarageWiring(w);
    return w;
}

// The list starts at 0 while tiles start at 1, so the count of tile t is at counts[t - 1].
std::vector<int> GarageSkinCounts() {
    std::vector<int> counts;
    for (int t = 1; t <= VariablesNamespace::NUMBEROFVEHICLES; ++t)
        counts.push_back(garage_art::SkinCount(t));
    return counts;
}

}  // namespace rov
