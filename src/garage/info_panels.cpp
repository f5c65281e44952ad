/*
 * Fills the garage's tuning, driver and level panels with figures from the profile. Each panel's
 * Update first waits until the upgrade pricing object exists, reloads its own records from local
 * files when it finds it, and from then on rewrites its texts and sliders every frame. The
 * carousel page decides whether the item counts as owned, while the figures come from the selected
 * item; if either is lacking, placeholder values are shown.
 */
#include "garage/info_panels.h"

#include <cmath>

#include "garage/garage_common.h"
#include "garage/garage_texts.h"
#include "garage/tiles.h"
#include "garage/upgrades.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "profile/catalogue.h"
#include "profile/character.h"
#include "profile/level.h"
#include "profile/new_player.h"
#include "profile/selector_manager.h"
#include "profile/vehicle.h"
#include "profile/vehicle_mapping.h"

namespace rov {

namespace garage {
// Rounds to the nearest whole number, with ties going to the even one: 2.5 gives 2, 3.5 gives 4
// and -2.5 gives -2. Infinity and NaN give 0; finite values must fit a long long.
long long RoundHalfEven(double v) {
    if (!std::isfinite(v)) return 0;
    const double f = std::floor(v);
    const double diff = v - f;
    long long r = static_cast<long long>(f);
    // Since floor rounds down, diff is never negative, even for negative v. The test is != 0
    // rather than == 1 because an odd negative r leaves -1: for -2.5, r is -3 and is raised to -2.
    if (diff > 0.5 || (diff == 0.5 && (r % 2 != 0))) ++r;
    return r;
}
}  // namespace garage

namespace {

// Widgets are optional: a field that was neither assigned nor found is skipped, so a panel can
// lack some of its texts.
void SetText(const Ref<Text>& t, const std::string& s) {
    if (t) t->text = s;
}

void SetSlider(const Ref<Slider>& s, float v) {
    if (s) s->value = v;
}

// The first frame the upgrade pricing object is found, the panel reloads its records from the
// local files; afterwards it fills itself every frame. Returns whether the panel may fill.
template <typename Reload>
bool FindPricing(Ref<PowerUpVehiclePart>& aux, Reload reload) {
    // Once aux is set the reload is skipped, so the files are not read again on every frame.
    if (aux) return true;
    aux = PowerUpVehiclePart::instance;
    if (!aux) return false;
    reload();
    return true;
}

}  // namespace

// ------------------------------------------------------------------------------------------------

void GenerateCarTunings::Start() {
    // Looks up only the fields that are still empty, so references assigned beforehand win. Prices
    // are found by tag, ranks and sliders by object name; whatever is not found stays null and is
    // skipped when writing.
    auto byTag = [](const char* tag) -> Text* {
        GameObject* go = GameObject::FindWithTag(tag);
        return go ? go->GetComponent<Text>() : nullptr;
    };
    auto textByName = [](const char* name) -> Text* {
        GameObject* go = GameObject::Find(name);
        return go ? go->GetComponent<Text>() : nullptr;
    };
    auto sliderByName = [](const char* name) -> Slider* {
        GameObject* go = GameObject::Find(name);
        return go ? go->GetComponent<Slider>() : nullptr;
    };
    if (!textPriceEngine) textPriceEngine = byTag("EnginePrice");
    if (!textPriceFuel) textPriceFuel = byTag("FuelPrice");
    if (!textPriceGrip) textPriceGrip = byTag("GripPrice");
    if (!textRankEngine) textRankEngine = textByName("RankEngine");
    if (!textRankFuel) textRankFuel = textByName("RankFuel");
    if (!textRankGrip) textRankGrip = textByName("RankGrip");
    if (!sliderEngine) sliderEngine = sliderByName("SliderEngine");
    if (!sliderFuel) sliderFuel = sliderByName("SliderFuel");
    if (!sliderGrip) sliderGrip = sliderByName("SliderGrip");
}

void GenerateCarTunings::Update() {
    if (!FindPricing(aux, [] {
            if (VehicleManager::instance) VehicleManager::instance->LoadVehicleDataLOCAL();
        }))
        return;
    WriteEngineTuningMenu();
}

// Writes three rows, one per upgradable part, through references to the panel's own fields.
// Ownership is checked for the tile on the current page, mapped to its file index, but ranks and
// levels are those of the selected vehicle.
void GenerateCarTunings::WriteEngineTuningMenu() {
    const int page = scrollSnap ? scrollSnap->currentPage() : 0;
    SelectorManager* s = garage::Selector();
    Vehicle* v = PowerUpVehiclePart::SelectedVehicle();
    struct Row {
        Ref<Text>& price;
        Ref<Text>& rank;
        Ref<Slider>& slider;
        UpgradePart part;
    };
    Row rows[] = {{textPriceEngine, textRankEngine, sliderEngine, UpgradePart::Engine},
                  {textPriceFuel, textRankFuel, sliderFuel, UpgradePart::Fuel},
                  {textPriceGrip, textRankGrip, sliderGrip, UpgradePart::Grip}};
    // An unowned tile, or a missing selector, vehicle or pricing object, shows the starting state:
    // rank one, slider at 1 and the twoHundred price.
    if (!garage::OwnsVehicleIndex(VehicleMapping::FileIndexOfTileIndex(page)) || !s || !v || !aux) {
        for (Row& r : rows) {
            SetText(r.rank, one);
            SetSlider(r.slider, 1.0f);
            SetText(r.price, twoHundred);
        }
        return;
    }
    const std::int64_t coins = garage::Coins();
    for (Row& r : rows) {
        const int rank = r.part == UpgradePart::Engine
                             ? v->rankEngine
                             : (r.part == UpgradePart::Fuel ? v->rankFuel : v->rankGrip);
        const int level = r.part == UpgradePart::Engine
                              ? v->levelEngine
                              : (r.part == UpgradePart::Fuel ? v->levelFuel : v->levelGrip);
        SetText(r.rank, std::to_string(rank));
        SetSlider(r.slider, static_cast<float>(level));
        // Both caps must be reached: a part at the top rank but below the top level still has a
        // next upgrade and shows its cost. At the caps the rank number is replaced by the Max text
        // and no cost is asked for.
        if (rank == RANKCAP && level == LEVELCAP) {
            SetText(r.rank, GarageString(GarageText::Max));
            continue;
        }
        const std::int64_t p = aux->GetCost(r.part);
        // Shows the price if the coins cover it, otherwise the shortfall as a negative number:
        // with a cost of 200, 200 coins show 200 and 150 coins show -50.
        SetText(r.price, std::to_string(coins >= p ? p : coins - p));
    }
}

// ------------------------------------------------------------------------------------------------

void GenerateCharInfo::Start() {
    // The luck values are fetched once here, so todaysLuck has to be set before Start runs;
    // without it the list stays as it was, and indices outside it read as 0.
    if (todaysLuck) luckValues = todaysLuck();
}

void GenerateCharInfo::Update() {
    if (!FindPricing(aux, [] {
            if (CharacterManager::instance) CharacterManager::instance->LoadCharacterDataLOCAL();
        }))
        return;
    WriteCharacterInfo();
}

// Uses two indices: the page, from 0, for ownership, and the selected driver's id, from 1, for the
// figures. The two branches differ in whose luck they show: the selected driver's if owned, the
// page's otherwise.
void GenerateCharInfo::WriteCharacterInfo() {
    const int page = scrollSnap ? scrollSnap->currentPage() : 0;
    SelectorManager* s = garage::Selector();
    auto luckOf = [this](int index) {
        return index >= 0 && index < static_cast<int>(luckValues.size())
                   ? luckValues[static_cast<size_t>(index)]
                   : 0;
    };
    Character* c = s ? CatalogueObjects::CharacterAt(s->characterID - 1) : nullptr;
    if (garage::OwnsCharacterIndex(page) && c) {
        SetText(textLevelCharacter, std::to_string(c->Level));
        // A multiplier of 0 would mean dividing by zero, so the bar is set empty instead.
        SetSlider(sliderXp, c->XpMultiplier != 0 ? c->XpCurrent / c->XpMultiplier * 100.0f : 0.0f);
        SetText(textAirTime, std::to_string(garage::RoundHalfEven(c->AirTime)));
        SetSlider(sliderAir, c->AirTime);
        const int luck = luckOf(s->characterID - 1);
        SetText(textLuck, std::to_string(luck));
        SetSlider(sliderLuck, static_cast<float>(luck));
        return;
    }
    SetText(textLevelCharacter, one);
    SetSlider(sliderXp, 0.0f);
    SetText(textAirTime, zero);
    SetSlider(sliderAir, 0.0f);
    // Luck does not depend on the driver's record, so it is shown for an unowned driver too, taken
    // by page.
    const int luck = luckOf(page);
    SetText(textLuck, std::to_string(luck));
    SetSlider(sliderLuck, static_cast<float>(luck));
}

// ------------------------------------------------------------------------------------------------

void GenerateLevelInfo::Update() {
    if (!FindPricing(aux, [] {
            if (LevelManager::instance) LevelManager::instance->LoadLevelDataLOCAL();
        }))
        return;
    WriteLevelInfo();
}

// The best distance comes from the selected level's record, and the other two figures are its
// entries for the selected vehicle and driver. An unowned page or a missing record shows zero in
// all three.
void GenerateLevelInfo::WriteLevelInfo() {
    const int page = scrollSnap ? scrollSnap->currentPage() : 0;
    SelectorManager* s = garage::Selector();
    Level* l = s ? CatalogueObjects::LevelAt(s->levelID - 1) : nullptr;
    if (!garage::OwnsLevelIndex(page) || !l) {
        SetText(textKmMax, zero);
        SetText(textKmVehicle, zero);
        SetText(textKmCharacter, zero);
        return;
    }
    auto rounded = [](float v) { return std::to_string(garage::RoundHalfEven(v)); };
    SetText(textKmMax, rounded(l->kmMax));
    // Past the check above, l is set, which also means s is. Ids start at 1 and the arrays at 0,
    // so id 3 reads entry 2; an id outside the array leaves the text as it was.
    if (s->vehicleID >= 1 && s->vehicleID <= l->kmMaxVehicle.Length())
        SetText(textKmVehicle, rounded(l->kmMaxVehicle[static_cast<size_t>(s->vehicleID - 1)]));
    if (s->characterID >= 1 && s->characterID <= l->kmMaxCharacter.Length())
        SetText(textKmCharacter, rounded(l->kmMaxCharacter[static_cast<size_t>(s->characterID - 1)]));
}

}  // namespace rov
