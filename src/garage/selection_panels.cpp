// The driver and level carousels with their info panels.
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

// Builds the root first, then the carousel tiles, then the info card, and reports the results
// through w.characters, w.characterInfo and w.characterPanel. The returned rectangle belongs to
// the same object as w.characterPanel.
RectTransform* BuildCharacterPanel(Transform* parent, GarageWidgets& w) {
    Image* back = Overlay(parent, "ScrollCharacters", GarageText::Drivers);
    // Overlay returns the background image, and its parent is the panel root. Everything below
    // hangs from that root, so hiding the root hides the carousel, arrows and card together.
    Transform* p = back->transform()->parent();
    // Carousel fills this in through its last argument, so it has to run before the tile loop uses
    // it.
    RectTransform* content = nullptr;
    // Panel space starts 30 units in from the screen's left and bottom edges.
    const Vector2 centre{630, 540};
    // Subtracting half the size turns the centre into the lower left corner: {630, 540} - {540,
    // 300} = {90, 240} for a 1080 by 600 view.
    GarageCarousel* c = Carousel(p, "CharacterCarousel", "CHARACTER", ui::kBottomLeft,
                                 centre - Vector2{540, 300}, {1080, 600}, &content);
    // Driver numbers start at 1 while the lists start at 0, so driver n ends up at index n - 1.
    // Selector and page are pushed in the same pass, which keeps the two lists in step.
    for (int n = 1; n <= VariablesNamespace::NUMBEROFCHARACTERS; ++n) {
        // The offset shifts the tile colours by two: driver 1 takes tile colour 3.
        const Color colour = garage_art::TileColor(n + 2);
        TileParts t = Tile(content->transform(), "Character", n, {470, 560}, 404, Light(colour, 0.7f),
                           garage_art::CharacterName(n), GarageText::Count, {230, 80});
        Pic(t.stage->transform(), "PictureCharacter" + N(n), garage_art::Character(n), ui::kCenter, {0, -8},
            {370, 370});
        c->selectors.push_back(t.selector);
        c->pages.push_back(t.tile);
    }
    // Runs after the loop so that the carousel already holds every page when it lays them out.
    c->Layout();
    Arrows(p, c, "Character", centre, 500);

    Image* info = Card(p, "CharacterInfo", look::kPanel, ui::kBottomRight, {-30, 200}, {560, 620}, 40);
    Transform* ip = info->transform();
    // The card only displays values, so its background must not catch pointer input.
    info->raycastTarget = false;
    auto* gen = info->gameObject()->AddComponent<GenerateCharInfo>();
    // The level row passes 0 as its last argument and its gauge is never used. The three rows
    // whose gauges go to gen pass 100, 30 and 100, and they stand 156 units apart (-140, -296,
    // -452).
    InfoRow level = InfoLine(ip, "CharacterLevel", GarageText::DriverLevel, garage_art::Character(1), -24, "",
                             look::kBlue, 0);
    InfoRow xp = InfoLine(ip, "CharacterXp", GarageText::Experience, nullptr, -140, "%", look::kTeal, 100);
    InfoRow air =
        InfoLine(ip, "CharacterAirTime", GarageText::AirTime, nullptr, -296, "s", look::kTangerine, 30);
    InfoRow luck = InfoLine(ip, "CharacterLuck", GarageText::Luck, nullptr, -452, "", look::kPurple, 100);
    // The icon is found by name, the row's name plus "Icon". Renaming the row without changing
    // this string would leave the icon fixed on driver 1. The sprites are stored in driver order,
    // driver n at index n - 1.
    if (Transform* icon = level.value->transform()->parent()->Find("CharacterLevelIcon")) {
        auto* h = icon->gameObject()->AddComponent<ImageHolder>();
        h->nickname = "Character";
        h->target = icon->gameObject()->GetComponent<Image>();
        for (int n = 1; n <= VariablesNamespace::NUMBEROFCHARACTERS; ++n)
            h->sprites.push_back(garage_art::Character(n));
    }
    // The experience row shows only its gauge: the figure is the level above.
    xp.value->gameObject()->SetActive(false);
    // The unit is an object of its own, so hiding the figure alone would leave a lone "%" in the
    // row.
    if (Transform* unit = xp.value->transform()->parent()->Find("CharacterXpUnit"))
        unit->gameObject()->SetActive(false);
    gen->textLevelCharacter = level.value;
    gen->sliderXp = xp.gauge;
    gen->textAirTime = air.value;
    gen->sliderAir = air.gauge;
    gen->textLuck = luck.value;
    gen->sliderLuck = luck.gauge;
    w.characters = c;
    w.characterInfo = gen;
    w.characterPanel = p->gameObject();
    return p->gameObject()->GetComponent<RectTransform>();
}

// Follows the same order as BuildCharacterPanel: root, tiles, Layout, arrows, info card. It fills
// w.levels, w.levelInfo and w.levelPanel.
RectTransform* BuildLevelPanel(Transform* parent, GarageWidgets& w) {
    Image* back = Overlay(parent, "ScrollLevels", GarageText::Levels);
    Transform* p = back->transform()->parent();
    RectTransform* content = nullptr;
    const Vector2 centre{630, 540};
    GarageCarousel* c = Carousel(p, "LevelCarousel", "LEVEL", ui::kBottomLeft, centre - Vector2{540, 300},
                                 {1080, 600}, &content);
    // Level n takes names[n - 1], so this list must stay in level order and have an entry for each
    // of the NUMBEROFLEVELS levels.
    const GarageText names[] = {GarageText::LevelName1, GarageText::LevelName2, GarageText::LevelName3,
                                GarageText::LevelName4, GarageText::LevelName5};
    for (int n = 1; n <= VariablesNamespace::NUMBEROFLEVELS; ++n) {
        // Levels pass a text id for the title, where the driver tiles pass a ready string and
        // GarageText::Count.
        TileParts t = Tile(content->transform(), "Level", n, {660, 540}, 400, look::kTrack, "", names[n - 1],
                           {260, 80});
        Pic(t.stage->transform(), "PictureLevel" + N(n), garage_art::LevelPicture(n), ui::kCenter, {0, 0},
            {628, 390});
        c->selectors.push_back(t.selector);
        c->pages.push_back(t.tile);
    }
    c->Layout();
    Arrows(p, c, "Level", centre, 500);

    Image* info = Card(p, "LevelInfo", look::kPanel, ui::kBottomRight, {-30, 360}, {560, 460}, 40);
    Transform* ip = info->transform();
    info->raycastTarget = false;
    auto* gen = info->gameObject()->AddComponent<GenerateLevelInfo>();
    // Each row starts with picture number 1 of its kind; the holders attached below carry the full
    // sets. The rows are 140 units apart.
    InfoRow best = InfoLine(ip, "LevelBest", GarageText::BestDistance, garage_art::LevelPicture(1), -30, "m",
                            look::kBlue, 0);
    InfoRow vehicle = InfoLine(ip, "LevelVehicle", GarageText::WithVehicle, garage_art::Vehicle(1, 0), -170,
                               "m", look::kBlue, 0);
    InfoRow driver = InfoLine(ip, "LevelDriver", GarageText::WithDriver, garage_art::Character(1), -310, "m",
                              look::kBlue, 0);
    gen->textKmMax = best.value;
    gen->textKmVehicle = vehicle.value;
    gen->textKmCharacter = driver.value;
    // The pictures follow the selection.
    if (Transform* v = vehicle.value->transform()->parent()->Find("LevelVehicleIcon")) {
        auto* h = v->gameObject()->AddComponent<ImageHolder>();
        h->nickname = "Vehicle";
        h->target = v->gameObject()->GetComponent<Image>();
        // Vehicle t is stored at index t - 1, in skin 0.
        for (int t = 1; t <= VariablesNamespace::NUMBEROFVEHICLES; ++t)
            h->sprites.push_back(garage_art::Vehicle(t, 0));
        // Vehicle 7 also gets a list with one picture per skin, where skin k sits at index k.
        for (int k = 0; k < garage_art::SkinCount(7); ++k)
            h->tile7Sprites.push_back(garage_art::Vehicle(7, k));
    }
    if (Transform* d = driver.value->transform()->parent()->Find("LevelDriverIcon")) {
        auto* h = d->gameObject()->AddComponent<ImageHolder>();
        h->nickname = "Character";
        h->target = d->gameObject()->GetComponent<Image>();
        for (int n = 1; n <= VariablesNamespace::NUMBEROFCHARACTERS; ++n)
            h->sprites.push_back(garage_art::Character(n));
    }
    // The best distance row shows the level's own picture, stored at index n - 1 for level n.
    if (Transform* l = best.value->transform()->parent()->Find("LevelBestIcon")) {
        auto* h = l->gameObject()->AddComponent<ImageHolder>();
        h->nickname = "Level";
        h->target = l->gameObject()->GetComponent<Image>();
        for (int n = 1; n <= VariablesNamespace::NUMBEROFLEVELS; ++n)
            h->sprites.push_back(garage_art::LevelPicture(n));
    }
    w.levels = c;
    w.levelInfo = gen;
    w.levelPanel = p->gameObject();
    return p->gameObject()->GetComponent<RectTransform>();
}

}  // namespace rov
