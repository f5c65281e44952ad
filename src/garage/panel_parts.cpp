/*
 * Builds the garage's widgets in layers: Img and Txt create the basic image and text, and cards,
 * buttons, gauges, rows and tiles are put together from them. Tile is the largest assembly,
 * joining selection, purchase, card and price box on one object. The returned raw pointers refer
 * to objects placed under the given parent, while click handlers keep a Ref and test it before
 * use, since the target may be gone when the tap comes. RoadVehiclePicture also reads the vehicle
 * catalogue, needs a renderer, and leaves a component behind that updates the wheels every frame.
 */
#include "garage/panel_parts.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "garage/buyable_items.h"
#include "garage/garage_art.h"
#include "garage/garage_texts.h"
#include "garage/info_panels.h"
#include "garage/shop.h"
#include "garage/shop_settings.h"
#include "garage/tiles.h"
#include "garage/upgrades.h"
#include "garage/vehicle_art.h"
#include "look/palette.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui.h"
#include "profile/selector_manager.h"
#include "track/collectibles_manager.h"

namespace rov::panel_parts {
namespace {

// The wheels of a tile's vehicle picture follow its paint: the first skin has the plain wheels,
// the others the gold ones, as on the road.
class TileWheels : public Component {
    ROV_COMPONENT(TileWheels)
  public:
    // Counts from 1; the initial 0 means not set, and Update then does nothing.
    int tile = 0;
    std::vector<Ref<Image>> wheels;
    SpriteRef plain, alt;
    void Update() override {
        SelectorManager* s = SelectorManager::instance.get();
        // Covers a selector that does not exist yet as well as a tile outside the list. Tile 3
        // reads entry 2, so the range check must come before the subtraction below.
        if (!s || tile < 1 || tile > static_cast<int>(s->vehicleSkin.size())) return;
        // Groups as (skin is 0, or alt is empty) ? plain : alt, so a vehicle without second wheels
        // keeps the plain ones under every paint.
        const SpriteRef& pick = s->vehicleSkin[static_cast<size_t>(tile - 1)] == 0 || !alt ? plain : alt;
        for (auto& w : wheels)
            if (w && pick) w->sprite = pick;
    }
};

}  // namespace

std::string N(int n) {
    return std::to_string(n);
}

Image* Img(Transform* parent, const std::string& name, Color c, Vector2 anchor, Vector2 pos, Vector2 size,
           float radius, bool raycast) {
    Image* i = ui::MakeImage(parent, name, c, anchor, pos, size, radius);
    // Set explicitly both ways, so that decoration laid over a button does not swallow its taps.
    i->raycastTarget = raycast;
    return i;
}

Image* Pic(Transform* parent, const std::string& name, SpriteRef sprite, Vector2 anchor, Vector2 pos,
           Vector2 size) {
    // White is the neutral tint: the sprite keeps its own colours.
    Image* i = Img(parent, name, Color::white(), anchor, pos, size);
    i->sprite = std::move(sprite);
    i->preserveAspect = true;
    return i;
}

Text* Txt(Transform* parent, const std::string& name, const std::string& text, int size, Color c,
          TextAnchor align, Vector2 anchor, Vector2 pos, Vector2 box, bool bold) {
    Text* t = ui::MakeText(parent, name, text, size, c, align, anchor, pos, box, bold);
    t->wrap = false;
    t->resizeTextForBestFit = true;
    // Size 52 may shrink to 26, but size 20 stops at 12 rather than 10. Sizes below 12 would put
    // the minimum above the maximum, so pass at least 12.
    t->resizeTextMinSize = std::max(12, size / 2);
    t->resizeTextMaxSize = size;
    return t;
}

Text* Label(Transform* parent, const std::string& name, GarageText id, int size, Color c, TextAnchor align,
            Vector2 anchor, Vector2 pos, Vector2 box, bool bold) {
    Text* t = Txt(parent, name, GarageString(id), size, c, align, anchor, pos, box, bold);
    // The string set above is only the one current at creation; this ties the text to its id so it
    // can change with the language.
    TranslateLabel(t, id);
    return t;
}

Image* Card(Transform* parent, const std::string& name, Color c, Vector2 anchor, Vector2 pos, Vector2 size,
            float radius) {
    // Created before the card so that it lies behind it. Only the card is returned, so moving or
    // hiding that alone leaves the shadow where it was.
    Img(parent, name + "Shadow", look::kCardShadow, anchor, pos + Vector2{0, -8}, size, radius);
    return Img(parent, name, c, anchor, pos, size, radius, true);
}

Button* AddButton(Image* img) {
    Button* b = img->gameObject()->AddComponent<Button>();
    b->targetGraphic = img;
    // Img leaves this off by default, and without it the button would receive no taps.
    img->raycastTarget = true;
    return b;
}

Button* Pill(Transform* parent, const std::string& name, GarageText label, Color c, Vector2 anchor,
             Vector2 pos, Vector2 size, int fontSize) {
    // A radius of half the height makes the ends full half circles.
    Image* img = Img(parent, name, c, anchor, pos, size, size.y / 2, true);
    Button* b = AddButton(img);
    Label(img->transform(), name + "Label", label, fontSize, Color::white(), TextAnchor::MiddleCenter,
          ui::kCenter, {0, 0}, size - Vector2{24, 8}, true);
    return b;
}

Image* Overlay(Transform* parent, const std::string& name, GarageText title) {
    RectTransform* r = ui::MakeStretched(parent, name, 30, 30, 30, 130);
    // The negative insets let the edge reach past the panel on all sides. It is made before the
    // back, which covers all but the rim.
    RectTransform* edge = ui::MakeStretched(r->transform(), name + "Edge", -4, -8, -4, -2);
    Image* e = edge->gameObject()->AddComponent<Image>(look::kShadowBlue.WithAlpha(0.14f));
    e->cornerRadius = 48;
    e->raycastTarget = false;
    RectTransform* b = ui::MakeStretched(r->transform(), name + "Back");
    Image* back = b->gameObject()->AddComponent<Image>(look::kBackdrop);
    back->cornerRadius = 44;
    back->raycastTarget = true;
    Label(r->transform(), name + "Title", title, 52, look::kInk, TextAnchor::MiddleLeft, ui::kTopLeft,
          {48, -24}, {700, 72}, true);
    // The edge and title are siblings of the returned image, so hiding the whole overlay means
    // hiding its parent, not this object.
    return back;
}

Slider* Gauge(Transform* parent, const std::string& name, Color fill, Vector2 anchor, Vector2 pos,
              Vector2 size, float maxValue, int ticks) {
    Slider* s = ui::MakeSlider(parent, name, look::kTrack, fill, anchor, pos, size);
    s->minValue = 0;
    s->maxValue = maxValue;
    s->interactable = false;  // shows a value; not for dragging
    // Dividers stand only between the sections: width 240 with 6 ticks puts them at 40, 80, 120,
    // 160 and 200. With ticks 0 or 1 the loop does not run, so there is no division by zero.
    for (int k = 1; k < ticks; ++k) {
        float x = size.x * float(k) / float(ticks);
        Img(s->transform(), name + "Tick" + N(k), look::kWhite.WithAlpha(0.9f), ui::kLeft, {x - 2, 0},
            {4, size.y});
    }
    return s;
}

// An empty path addresses the animated object itself. The scale key matters when a Pulse is left
// halfway, as the child would otherwise stay enlarged.
AnimationClip Still(Color c, const std::string& pulsePath) {
    AnimationClip clip;
    clip.Colour("", {{0.0f, c}});
    clip.Scale(pulsePath, {{0.0f, {1, 1}}});
    return clip;
}

AnimationClip Pulse(Color c, const std::string& pulsePath) {
    AnimationClip clip;
    clip.Colour("", {{0.0f, c}});
    // The last key repeats the first scale, so the loop restarts every 0.7 seconds without a jump.
    clip.Scale(pulsePath, {{0.0f, {1, 1}}, {0.35f, {1.08f, 1.08f}}, {0.7f, {1, 1}}}, true);
    clip.loop = true;
    return clip;
}

GameObject* QuestionMark(Transform* parent, const std::string& name, Vector2 anchor, Vector2 pos,
                         float side) {
    Image* q = Img(parent, name, look::kYellow, anchor, pos, {side, side}, side / 2);
    // The font size is cut to a whole number: side 64 gives 44.
    Txt(q->transform(), name + "Text", "?", int(side * 0.7f), look::kInk, TextAnchor::MiddleCenter,
        ui::kCenter, {0, 2}, {side, side}, true);
    q->gameObject()->SetActive(false);
    return q->gameObject();
}

GarageCarousel* Carousel(Transform* parent, const std::string& name, const std::string& type, Vector2 anchor,
                         Vector2 pos, Vector2 size, RectTransform** contentOut) {
    // contentOut must not be null: it is filled here and dereferenced below to size the content to
    // one view.
    ScrollRect* view = ui::MakeScrollView(parent, name, look::kTouchArea, anchor, pos, size, contentOut);
    view->vertical = false;
    // Lets the content move past its ends without being clamped or pulled back by the scroll view
    // itself.
    view->movementType = ScrollRect::MovementType::Unrestricted;
    (*contentOut)->Place(ui::kCenter, {0, 0}, {size.x, size.y});
    view->gameObject()->AddComponent<PagedScroll>();
    GarageCarousel* c = view->gameObject()->AddComponent<GarageCarousel>();
    c->scrollType = type;
    return c;
}

void Arrows(Transform* parent, GarageCarousel* c, const std::string& suffix, Vector2 centre,
            float halfWidth) {
    // The listeners capture this Ref instead of the raw pointer, so a tap after the carousel is
    // destroyed does nothing.
    Ref<GarageCarousel> ref = c;
    const char* glyphs[] = {"<", ">"};
    const char* names[] = {"Prev", "Next"};
    for (int i = 0; i < 2; ++i) {
        const float x = centre.x + (i == 0 ? -halfWidth : halfWidth);
        // Subtracting half of 76 centres the button on its point. With centre.x 500 and halfWidth
        // 400 the centres are at 100 and 900, the left edges at 62 and 862.
        Image* img = Img(parent, std::string(names[i]) + suffix, look::kSteel.WithAlpha(0.78f),
                         ui::kBottomLeft, {x - 38, centre.y - 38}, {76, 76}, 38, true);
        Button* b = AddButton(img);
        Txt(img->transform(), std::string(names[i]) + suffix + "Glyph", glyphs[i], 44, Color::white(),
            TextAnchor::MiddleCenter, ui::kCenter, {i == 0 ? -2.0f : 2.0f, 2}, {76, 76}, true);
        // A fresh constant per pass, captured by value, so each button keeps its own direction.
        const int delta = i == 0 ? -1 : 1;
        b->onClick.AddListener([ref, delta] {
            if (ref) ref->Turn(delta);
        });
    }
}

void PriceBox(Transform* tile, const std::string& name, Vector2 anchor, Vector2 pos, Vector2 size,
              BuyableItem* item) {
    Image* box = Img(tile, name, look::kNavy, anchor, pos, size, size.y / 2, true);
    Button* b = AddButton(box);
    // The name "Content" is the default pulse path of Still and Pulse. Renaming this object would
    // stop the coin and price from pulsing.
    RectTransform* content = ui::MakeStretched(box->transform(), "Content");
    Image* coin = Pic(content->transform(), "BuyState", garage_art::Coin(), ui::kLeft, {14, 0},
                      {size.y - 22, size.y - 22});
    // Starts empty and is filled in later through the template. The shift to the right and the
    // reduced width make room for the coin.
    Text* price =
        Txt(content->transform(), "Price", "", int(size.y * 0.48f), Color::white(), TextAnchor::MiddleCenter,
            ui::kCenter, {size.y * 0.35f, 0}, {size.x - size.y - 10, size.y - 12}, true);
    auto* templ = box->gameObject()->AddComponent<BoxTemplate>();
    auto* anim = box->gameObject()->AddComponent<Animator>();
    // The animator finds states by these names, so code that plays them must use the same
    // spelling. Only Confirm moves; the others hold a colour.
    anim->AddState("Check", Still(look::kNavy));
    anim->AddState("Shop", Still(look::kNavyDeep));
    anim->AddState("Confirm", Pulse(look::kTeal));
    anim->AddState("Bought", Still(look::kTeal));
    templ->backgroundImage = box;
    templ->priceText = price;
    templ->buyState = coin;
    templ->animator = anim;
    // Gives the purchase access to the text, coin and animator of this box. The item must not be
    // null, and calling this again for the same item replaces its earlier box.
    item->templ = templ;
    Ref<BuyableItem> ref = item;
    b->onClick.AddListener([ref] {
        if (ref) ref->TryBuyItem();
    });
}

TileParts Tile(Transform* content, const std::string& type, int n, Vector2 size, float stageHeight,
               Color stageColour, const std::string& title, GarageText titleId, Vector2 boxSize) {
    const std::string num = N(n);
    RectTransform* tile = ui::MakeRect(content, type + num, ui::kCenter, {0, 0}, size);
    auto* sd = tile->gameObject()->AddComponent<SelectDeselect>();
    auto* item = tile->gameObject()->AddComponent<BuyableItem>();
    // Both components carry the same type and id, so selection and purchase speak of the same
    // thing.
    sd->type = item->type = type;
    sd->id = item->id = n;
    Image* card = Card(tile->transform(), "Button" + type + num, look::kPanel, ui::kCenter, {0, 0}, size, 40);
    Button* b = AddButton(card);
    Ref<SelectDeselect> sref = sd;
    // The same string as the tile object's name, for example "Level3" for type "Level" and n 3.
    const std::string nickname = type + num;
    b->onClick.AddListener([sref, nickname] {
        if (sref) sref->AlterSelection(nickname);
    });
    // A tap on a locked tile's picture opens its purchase, as its price box does; the purchase
    // itself still takes the second tap on the price box.
    Ref<BuyableItem> iref = item;
    // A second listener on the same button, so one tap both selects and may open the purchase. If
    // bought or buying is set, or the state is BOUGHT, the tap only selects.
    b->onClick.AddListener([iref] {
        if (iref && !iref->bought && !iref->buying && iref->state != BuyableItem::EnumState::BOUGHT)
            iref->TryBuyItem();
    });
    Image* stage = Img(card->transform(), "Stage" + type + num, stageColour, ui::kTop, {0, -16},
                       {size.x - 32, stageHeight}, 30);
    // GarageText::Count serves as "no table entry" and selects the fixed title; any other id makes
    // a label that follows the language. The width always ends 14 pixels before the price box: a
    // 460 tile with a 180 box has the name from 30 to 244 and the box from 258.
    Text* name =
        titleId == GarageText::Count
            ? Txt(card->transform(), "Name" + type + num, title, 38, look::kInk, TextAnchor::MiddleLeft,
                  ui::kBottomLeft, {30, 24}, {size.x - boxSize.x - 66, boxSize.y}, true)
            : Label(card->transform(), "Name" + type + num, titleId, 38, look::kInk, TextAnchor::MiddleLeft,
                    ui::kBottomLeft, {30, 24}, {size.x - boxSize.x - 66, boxSize.y}, true);
    (void)name;
    // Attached to the tile and not the card, and made after it, so the box lies on top and takes
    // its own taps.
    PriceBox(tile->transform(), "Box" + type + num, ui::kBottomRight, {-22, 22}, boxSize, item);
    return {tile, sd, item, card, stage};
}

Color Light(Color c, float k) {
    // Moves each channel the fraction k of its way to 1: 0.2 with k 0.5 gives 0.6. Alpha becomes 1
    // whatever it was in c.
    return {c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, 1};
}

InfoRow InfoLine(Transform* panel, const std::string& name, GarageText caption, SpriteRef icon, float y,
                 const std::string& unit, Color gaugeColour, float gaugeMax, float width) {
    // A gaugeMax of 0 or less means no gauge: the row is 100 high instead of 140, and the returned
    // gauge is null, so callers must allow for that.
    Image* row = Img(panel, name + "Row", look::kRowBack, ui::kTopLeft, {30, y},
                     {width, gaugeMax > 0 ? 140.0f : 100.0f}, 26);
    Transform* r = row->transform();
    float x = 24;
    if (icon) {
        Pic(r, name + "Icon", std::move(icon), ui::kTopLeft, {20, -12}, {76, 76});
        // The icon's right edge at 20 + 76, plus a gap of 16.
        x = 112;
    }
    // Two lines rather than a smaller size, so the rows of a panel keep one size in both languages.
    Text* label = Label(r, name + "Caption", caption, 30, look::kMuted, TextAnchor::MiddleLeft, ui::kTopLeft,
                        {x, -12}, {width - x - 170, 76});
    label->wrap = true;
    // With a unit the value moves in to 70 from the right, which is the unit's own margin of 24
    // plus its width of 46. It reads "0" until someone writes to the returned text.
    Text* value = Txt(r, name, "0", 46, look::kInk, TextAnchor::MiddleRight, ui::kTopRight,
                      {unit.empty() ? -24.0f : -70.0f, -15}, {170, 70}, true);
    if (!unit.empty())
        Txt(r, name + "Unit", unit, 30, look::kMuted, TextAnchor::MiddleLeft, ui::kTopRight, {-24, -23},
            {46, 60}, true);
    Slider* g = nullptr;
    if (gaugeMax > 0)
        g = Gauge(r, name + "Gauge", gaugeColour, ui::kTopLeft, {24, -98}, {width - 48, 24}, gaugeMax);
    return {value, g};
}

Image* RoadVehiclePicture(Transform* parent, int tile, Vector2 box, std::vector<SpriteRef>& skins) {
    const VehicleSpec* spec = VehicleCatalog::Get().ByTile(tile);
    // Every null return comes before the first widget is made, so a failed call leaves the parent
    // and `skins` untouched and the caller can put another picture there.
    if (!spec || !Renderer::Current()) return nullptr;
    const VehicleArt art = MakeVehicleArt(*spec, ShapeOf(*spec));
    if (art.skins.empty() || !art.wheel) return nullptr;
    // All skins are checked, not just the one shown first, because the caller receives the whole
    // list to switch between.
    for (const SpriteRef& sk : art.skins)
        if (!sk || sk->width() <= 0 || sk->height() <= 0) return nullptr;
    // The size and pivot of the first skin set the layout for all of them, so the others need
    // matching dimensions.
    const Sprite& body = *art.skins[0];
    const float ppu = body.pixelsPerUnit;
    const Vector2 bodySize{body.width() / ppu, body.height() / ppu};
    const float r = art.wheel->width() / art.wheel->pixelsPerUnit / 2;
    // From here on, lengths are in the vehicle's units with the body's pivot as origin: a body 4
    // wide with pivot 0.5 spans -2 to 2.
    float minX = -body.pivot.x * bodySize.x, minY = -body.pivot.y * bodySize.y;
    float maxX = minX + bodySize.x, maxY = minY + bodySize.y;
    // Widens the bounds by wheels that stick out. With r 0.5, a front wheel at 1.8 moves maxX from
    // 2 to 2.3.
    for (float x : {spec->rearWheelX, spec->frontWheelX}) {
        minX = std::min(minX, x - r);
        maxX = std::max(maxX, x + r);
        minY = std::min(minY, spec->wheelY - r);
        maxY = std::max(maxY, spec->wheelY + r);
    }
    // The smaller ratio fits both ways without distortion: an extent of 5 x 2 in a 400 x 200 box
    // gives min(80, 100) = 80, so 400 x 160.
    const float k = std::min(box.x / (maxX - minX), box.y / (maxY - minY));
    const Vector2 c{(minX + maxX) / 2, (minY + maxY) / 2};
    RectTransform* holder = ui::MakeRect(parent, "PictureVehicle" + N(tile), ui::kCenter, {0, -4}, box);
    // Subtracting c places the middle of body and wheels together, not the body's pivot, at the
    // centre of the holder.
    Image* bodyImage =
        Img(holder->transform(), "Body", Color::white(), ui::kCenter, (Vector2{0, 0} - c) * k, bodySize * k);
    // Makes the position above refer to the drawing's origin, from which the wheel positions are
    // measured. Otherwise the wheels would be misplaced under any body whose pivot is not its
    // centre.
    bodyImage->GetComponent<RectTransform>()->pivot = body.pivot;
    bodyImage->sprite = art.skins[0];
    auto* wheels = holder->gameObject()->AddComponent<TileWheels>();
    wheels->tile = tile;
    wheels->plain = art.wheel;
    wheels->alt = art.wheelAlt;
    const char* names[] = {"WheelRear", "WheelFront"};
    const float xs[] = {spec->rearWheelX, spec->frontWheelX};
    for (int i = 0; i < 2; ++i) {
        // Made after the body, so the wheels are drawn over it.
        Image* wheel = Img(holder->transform(), names[i], Color::white(), ui::kCenter,
                           (Vector2{xs[i], spec->wheelY} - c) * k, Vector2{2 * r, 2 * r} * k);
        wheel->sprite = art.wheel;
        wheels->wheels.push_back(wheel);
    }
    // TileWheels changes only the wheels; putting another of these skins on the returned body
    // image is up to the caller.
    skins = art.skins;
    return bodyImage;
}

}  // namespace rov::panel_parts
