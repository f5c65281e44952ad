// The vehicle carousel, its upgrade buttons and the tuning panel.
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

// Builds three pieces of the garage screen: the vehicle carousel, the row of upgrade buttons with
// its cancel button, and the tuning card. Each builder creates its objects under the given parent,
// connects the components to the texts, images and animators they work with, and returns the root
// rectangle. Pointers to the live components go into the shared GarageWidgets, so a builder must
// have run before its fields there are used. Clicks go from a button through a checked Ref to the
// component that acts on them.
RectTransform* BuildVehicleCarousel(Transform* parent, GarageWidgets& w) {
    RectTransform* content = nullptr;
    const Vector2 centre{660, 580};
    // The offset is half the size, so the bottom-left corner is at (50, 310) and the view stays
    // centred on `centre`, which the arrows use as well.
    GarageCarousel* c = Carousel(parent, "ScrollVehicles", "VEHICLE", ui::kBottomLeft,
                                 centre - Vector2{610, 270}, {1220, 540}, &content);
    // The scroll view hangs from its bottom-left corner here; the pages are laid out from its centre.
    auto* power = c->gameObject()->AddComponent<PowerUpVehiclePart>();
    power->scrollSnap = c;
    c->gameObject()->AddComponent<GetNewPlayerMan>();
    // Vehicle numbers start at 1 and include the last one, while the skins below count from 0.
    for (int n = 1; n <= VariablesNamespace::NUMBEROFVEHICLES; ++n) {
        const Color colour = garage_art::TileColor(n);
        TileParts t = Tile(content->transform(), "Vehicle", n, {620, 450}, 318, Light(colour, 0.72f),
                           garage_art::VehicleName(n), GarageText::Count, {290, 84});
        // The road drawings when they can be made, the garage's own otherwise.
        Image* art = RoadVehiclePicture(t.stage->transform(), n, {540, 290}, t.selector->sprites);
        // Without a road picture, the selector's list is filled with one garage drawing per skin.
        // Taking sprites[0] afterwards needs SkinCount to be at least 1.
        if (!art) {
            for (int k = 0; k < garage_art::SkinCount(n); ++k)
                t.selector->sprites.push_back(garage_art::Vehicle(n, k));
            art = Pic(t.stage->transform(), "PictureVehicle" + N(n), t.selector->sprites[0], ui::kCenter,
                      {0, -4}, {560, 350});
        }
        // Whichever picture was made, the selector gets the image that is on screen together with
        // its sprites.
        t.selector->image = art;
        Image* wheel = Img(t.card->transform(), "ColorWheelVehicle" + N(n), Color::white(), ui::kBottomRight,
                           {-26, 22}, {84, 84}, 0, true);
        wheel->sprite = garage_art::ColorWheel();
        Button* wb = AddButton(wheel);
        // The handler keeps a Ref and tests it on each click, so a click does nothing once the
        // item is gone.
        Ref<BuyableItem> iref = t.item;
        wb->onClick.AddListener([iref] {
            if (iref) iref->ChangeSkin();
        });
        // The wheel starts hidden, and the item receives the whole object rather than just the
        // image.
        wheel->gameObject()->SetActive(false);
        t.item->colorWheel = wheel->gameObject();
        // Selectors and pages are added in step, so index n - 1 means vehicle n in both lists.
        // Adding to only one of them would shift every later vehicle.
        c->selectors.push_back(t.selector);
        c->pages.push_back(t.tile);
    }
    // Comes after the loop because it needs the complete list of pages.
    c->Layout();
    Arrows(parent, c, "Vehicle", centre, 560);
    w.vehicles = c;
    w.powerUp = power;
    return c->GetComponent<RectTransform>();
}

RectTransform* BuildUpgradeButtons(Transform* parent, GarageWidgets& w) {
    RectTransform* row = ui::MakeRect(parent, "UpgradeButtons", ui::kBottomLeft, {50, 30}, {1220, 170});
    struct Part {
        const char* name;
        const char* type;
        GarageText label;
        SpriteRef icon;
        Color colour;
    };
    const Part parts[] = {
        {"UpgradeEngine", "Engine", GarageText::Engine, garage_art::EngineIcon(), look::kBlue},
        {"UpgradeFuel", "Fuel", GarageText::Fuel, garage_art::FuelIcon(), look::kTangerine},
        {"UpgradeGrip", "Grip", GarageText::Grip, garage_art::GripIcon(), look::kPurple}};
    // Empties the list first, so building the row again does not leave old entries in front of the
    // new ones.
    w.upgrades.clear();
    for (int i = 0; i < 3; ++i) {
        const Part& p = parts[i];
        // Buttons are 380 wide and 420 apart, so three of them fill the row's 1220 exactly: 2 *
        // 420 + 380. The shadow is created before its button so that it lies behind it, 8 units
        // lower.
        Img(row->transform(), std::string(p.name) + "Shadow", look::kCardShadow, ui::kLeft, {i * 420.0f, -8},
            {380, 150}, 36);
        Image* bg = Img(row->transform(), p.name, p.colour, ui::kLeft, {i * 420.0f, 0}, {380, 150}, 36, true);
        Button* b = AddButton(bg);
        bg->gameObject()->AddComponent<garage::Selectable>()->scaleMultiplier = 1.05f;
        RectTransform* content = ui::MakeStretched(bg->transform(), "Content");
        Transform* ct = content->transform();
        Image* disc = Img(ct, "IconDisc", look::kWhite.WithAlpha(0.22f), ui::kLeft, {16, 0}, {112, 112}, 56);
        Pic(disc->transform(), "Icon", p.icon, ui::kCenter, {0, 0}, {86, 86});
        Label(ct, std::string(p.name) + "Label", p.label, 34, Color::white(), TextAnchor::MiddleLeft,
              ui::kTopLeft, {144, -16}, {222, 48}, true);
        // The price row and the MAX label take up the same corner of the button, so only one of
        // them should be active at a time.
        RectTransform* priceRow = ui::MakeRect(ct, "PriceRow", ui::kBottomLeft, {144, 20}, {222, 60});
        Image* coin = Pic(priceRow->transform(), "Coin", garage_art::Coin(), ui::kLeft, {0, 0}, {48, 48});
        Text* price = Txt(priceRow->transform(), std::string(p.name) + "Price", "", 40, Color::white(),
                          TextAnchor::MiddleLeft, ui::kLeft, {56, 0}, {166, 60}, true);
        price->shadowColor = look::kBlack.WithAlpha(0.25f);
        Text* max = Label(ct, "MaxLabel", GarageText::Max, 52, Color::white(), TextAnchor::MiddleLeft,
                          ui::kBottomLeft, {144, 16}, {222, 66}, true);
        max->gameObject()->SetActive(false);
        GameObject* question = QuestionMark(bg->transform(), "QuestionMark", ui::kTopRight, {-12, -12}, 52);

        auto* anim = bg->gameObject()->AddComponent<Animator>();
        // The clips find their targets by path from the button, so the names Content, PriceRow,
        // MaxLabel and QuestionMark must match the objects created above. Check and Shop both
        // restore the price and hide the label, which undoes what the MAX state sets.
        AnimationClip check = Still(p.colour);
        check.Active("Content/MaxLabel", {{0.0f, false}}).Active("Content/PriceRow", {{0.0f, true}});
        AnimationClip shop = Still(look::kSlate);
        shop.Active("Content/MaxLabel", {{0.0f, false}}).Active("Content/PriceRow", {{0.0f, true}});
        // The only pulsing state, and the one that turns the question mark on. It leaves the price
        // and the label as they were.
        AnimationClip upgrade = Pulse(look::kTeal);
        upgrade.Active("QuestionMark", {{0.0f, true}});
        // Swaps the price for the label and removes the question mark, since it may still be
        // showing from the Upgrade state.
        AnimationClip maxed = Still(look::kGold);
        maxed.Active("Content/MaxLabel", {{0.0f, true}})
            .Active("Content/PriceRow", {{0.0f, false}})
            .Active("QuestionMark", {{0.0f, false}});
        anim->AddState("Check", check);
        anim->AddState("Shop", shop);
        anim->AddState("Upgrade", upgrade);
        anim->AddState("MAX", maxed);

        auto* templ = bg->gameObject()->AddComponent<UpgradePartTemplate>();
        templ->backgroundImage = bg;
        templ->priceText = price;
        templ->buyState = coin;
        templ->animator = anim;
        templ->questionMark = question;
        auto* part = bg->gameObject()->AddComponent<UpgradableVehiclePart>();
        part->templ = templ;
        // Carries the plain type name, such as "Engine", and not the object name "UpgradeEngine".
        part->typeOfPart = p.type;
        Ref<UpgradableVehiclePart> ref = part;
        b->onClick.AddListener([ref] {
            if (ref) ref->TryBuy();
        });
        w.upgrades.push_back(part);
    }
    // The cancel button of a pending upgrade, above the middle button.
    RectTransform* holder =
        ui::MakeRect(parent, "UpgradeCancelHolder", ui::kBottomLeft, {540, 212}, {240, 72});
    // The holder spans x 540 to 780, so its middle is at 660, the same as the middle button's: 50
    // + 420 + 190. Its bottom at 212 is 12 above the top of the row.
    Button* cancel = Pill(holder->transform(), "UpgradeCancel", GarageText::Cancel, look::kCoral, ui::kCenter,
                          {0, 0}, {240, 72});
    auto* uc = cancel->gameObject()->AddComponent<UpgradeCancelButton>();
    Ref<UpgradeCancelButton> ucRef = uc;
    cancel->onClick.AddListener([ucRef] {
        if (ucRef) ucRef->OnClick();
    });
    // Hides the holder and not the button itself, so showing the button again means activating its
    // parent.
    holder->gameObject()->SetActive(false);
    w.upgradeCancel = uc;
    return row;
}

RectTransform* BuildTuningPanel(Transform* parent, GarageWidgets& w) {
    Image* panel = Card(parent, "TuningPanel", look::kPanel, ui::kBottomRight, {-30, 220}, {590, 720}, 40);
    Transform* p = panel->transform();
    // The card is only a background and should not take pointer hits itself.
    panel->raycastTarget = false;
    Label(p, "TuningTitle", GarageText::Tuning, 48, look::kInk, TextAnchor::MiddleLeft, ui::kTopLeft,
          {34, -20}, {520, 64}, true);
    auto* tunings = panel->gameObject()->AddComponent<GenerateCarTunings>();
    struct Part {
        const char* key;
        GarageText label;
        SpriteRef icon;
        Color colour;
    };
    const Part parts[] = {{"Engine", GarageText::Engine, garage_art::EngineIcon(), look::kBlue},
                          {"Fuel", GarageText::Fuel, garage_art::FuelIcon(), look::kTangerine},
                          {"Grip", GarageText::Grip, garage_art::GripIcon(), look::kPurple}};
    for (int i = 0; i < 3; ++i) {
        const Part& part = parts[i];
        const std::string key = part.key;
        // Rows are 190 high and 204 apart, which leaves gaps of 14. The third ends 698 below the
        // card's top edge, within its height of 720, so a fourth row would need a taller card.
        Image* row =
            Img(p, key + "Row", look::kRowBack, ui::kTopLeft, {26, -100.0f - i * 204.0f}, {538, 190}, 28);
        Transform* r = row->transform();
        Pic(r, key + "Icon", part.icon, ui::kTopLeft, {18, -16}, {78, 78});
        Label(r, key + "Name", part.label, 34, look::kInk, TextAnchor::MiddleLeft, ui::kTopLeft, {110, -20},
              {250, 50}, true);
        Label(r, key + "RankCaption", GarageText::Rank, 26, look::kMuted, TextAnchor::MiddleLeft,
              ui::kTopLeft, {110, -66}, {200, 34});
        // A corner radius of half the side turns the square into a circle.
        Image* badge = Img(r, key + "RankBadge", part.colour, ui::kTopRight, {-18, -16}, {86, 86}, 43);
        Text* rank = Txt(badge->transform(), "Rank" + key, "1", 40, Color::white(), TextAnchor::MiddleCenter,
                         ui::kCenter, {0, 0}, {78, 70}, true);
        Slider* slider = Gauge(r, "Slider" + key, part.colour, ui::kTopLeft, {18, -112}, {502, 26}, 6, 6);
        // Ranks are whole steps, and the start value of 1 agrees with the "1" in the badge.
        slider->wholeNumbers = true;
        slider->value = 1;
        Label(r, key + "NextCaption", GarageText::NextUpgrade, 26, look::kMuted, TextAnchor::MiddleLeft,
              ui::kBottomLeft, {18, 10}, {260, 40});
        Pic(r, key + "NextCoin", garage_art::Coin(), ui::kBottomRight, {-186, 12}, {36, 36});
        Text* price = Txt(r, key + "PriceText", "200", 34, look::kInk, TextAnchor::MiddleRight,
                          ui::kBottomRight, {-18, 8}, {164, 44}, true);
        // The tag is "EnginePrice" while the object is named "EnginePriceText", so a search by tag
        // and one by name need different strings.
        price->gameObject()->tag = key + "Price";
        // The row index decides which fields are filled, so the parts table must keep the order
        // Engine, Fuel, Grip. Swapping two entries there would connect one part's widgets to the
        // other part's fields.
        if (i == 0) {
            tunings->textPriceEngine = price;
            tunings->textRankEngine = rank;
            tunings->sliderEngine = slider;
        } else if (i == 1) {
            tunings->textPriceFuel = price;
            tunings->textRankFuel = rank;
            tunings->sliderFuel = slider;
        } else {
            tunings->textPriceGrip = price;
            tunings->textRankGrip = rank;
            tunings->sliderGrip = slider;
        }
    }
    w.tunings = tunings;
    return panel->GetComponent<RectTransform>();
}

}  // namespace rov
