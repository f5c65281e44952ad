#include "garage/garage_panels.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "garage/vehicle_art.h"

#include "garage/buyable_items.h"
#include "track/collectibles_manager.h"
#include "garage/garage_art.h"
#include "garage/garage_texts.h"
#include "garage/info_panels.h"
#include "garage/shop.h"
#include "garage/shop_settings.h"
#include "garage/tiles.h"
#include "garage/upgrades.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui.h"
#include "profile/selector_manager.h"

namespace rov {
namespace {

// Palette: dark ink and navy for text and pills, soft panels, bright accents per part.
constexpr Color kInk = Color::RGB(0x26344A);
constexpr Color kMuted = Color::RGB(0x6B7A90);
constexpr Color kNavy = Color::RGB(0x22314D);
constexpr Color kNavyDeep = Color::RGB(0x1A2438);
constexpr Color kPanel = Color::RGB(0xFFFFFF);
constexpr Color kBackdrop = Color::RGB(0xEEF2F8);
constexpr Color kRowBack = Color::RGB(0xF3F6FB);
constexpr Color kTrack = Color::RGB(0xDDE3EC);
constexpr Color kGreen = Color::RGB(0x1FBF8F);
constexpr Color kGold = Color::RGB(0xE0A21B);
constexpr Color kSlate = Color::RGB(0x5B6779);
constexpr Color kRed = Color::RGB(0xE5484D);
constexpr Color kPurple = Color::RGB(0x7B4FD6);
constexpr Color kBlue = Color::RGB(0x3D7BFD);
constexpr Color kOrange = Color::RGB(0xFD8A24);
constexpr Color kYellow = Color::RGB(0xFFC53D);
constexpr Color kShadow = Color(0.08f, 0.12f, 0.22f, 0.16f);

// The gem packs' gem amounts, as the in-app products credit them.

std::string N(int n) {
    return std::to_string(n);
}

Image* Img(Transform* parent, const std::string& name, Color c, Vector2 anchor, Vector2 pos, Vector2 size,
           float radius = 0, bool raycast = false) {
    Image* i = ui::MakeImage(parent, name, c, anchor, pos, size, radius);
    i->raycastTarget = raycast;
    return i;
}

Image* Pic(Transform* parent, const std::string& name, SpriteRef sprite, Vector2 anchor, Vector2 pos,
           Vector2 size) {
    Image* i = Img(parent, name, Color::white(), anchor, pos, size);
    i->sprite = std::move(sprite);
    i->preserveAspect = true;
    return i;
}

Text* Txt(Transform* parent, const std::string& name, const std::string& text, int size, Color c,
          TextAnchor align, Vector2 anchor, Vector2 pos, Vector2 box, bool bold = false) {
    Text* t = ui::MakeText(parent, name, text, size, c, align, anchor, pos, box, bold);
    t->wrap = false;
    t->resizeTextForBestFit = true;
    t->resizeTextMinSize = std::max(12, size / 2);
    t->resizeTextMaxSize = size;
    return t;
}

Text* Label(Transform* parent, const std::string& name, GarageText id, int size, Color c, TextAnchor align,
            Vector2 anchor, Vector2 pos, Vector2 box, bool bold = false) {
    Text* t = Txt(parent, name, GarageString(id), size, c, align, anchor, pos, box, bold);
    TranslateLabel(t, id);
    return t;
}

// A rounded card with a soft shadow below it (a sibling, so it can be scaled with the card's parent).
Image* Card(Transform* parent, const std::string& name, Color c, Vector2 anchor, Vector2 pos, Vector2 size,
            float radius = 36) {
    Img(parent, name + "Shadow", kShadow, anchor, pos + Vector2{0, -8}, size, radius);
    return Img(parent, name, c, anchor, pos, size, radius, true);
}

Button* AddButton(Image* img) {
    Button* b = img->gameObject()->AddComponent<Button>();
    b->targetGraphic = img;
    img->raycastTarget = true;
    return b;
}

// A rounded pill button with a centred label from the text table.
Button* Pill(Transform* parent, const std::string& name, GarageText label, Color c, Vector2 anchor,
             Vector2 pos, Vector2 size, int fontSize = 36) {
    Image* img = Img(parent, name, c, anchor, pos, size, size.y / 2, true);
    Button* b = AddButton(img);
    Label(img->transform(), name + "Label", label, fontSize, Color::white(), TextAnchor::MiddleCenter,
          ui::kCenter, {0, 0}, size - Vector2{24, 8}, true);
    return b;
}

// A full-area panel (drivers, levels, shop) with its title: a soft edge, then the panel itself,
// which catches taps so nothing behind it reacts.
Image* Overlay(Transform* parent, const std::string& name, GarageText title) {
    RectTransform* r = ui::MakeStretched(parent, name, 30, 30, 30, 130);
    RectTransform* edge = ui::MakeStretched(r->transform(), name + "Edge", -4, -8, -4, -2);
    Image* e = edge->gameObject()->AddComponent<Image>(Color(0.08f, 0.12f, 0.22f, 0.14f));
    e->cornerRadius = 48;
    e->raycastTarget = false;
    RectTransform* b = ui::MakeStretched(r->transform(), name + "Back");
    Image* back = b->gameObject()->AddComponent<Image>(kBackdrop);
    back->cornerRadius = 44;
    back->raycastTarget = true;
    Label(r->transform(), name + "Title", title, 52, kInk, TextAnchor::MiddleLeft, ui::kTopLeft, {48, -24},
          {700, 72}, true);
    return back;
}

Slider* Gauge(Transform* parent, const std::string& name, Color fill, Vector2 anchor, Vector2 pos,
              Vector2 size, float maxValue, int ticks = 0) {
    Slider* s = ui::MakeSlider(parent, name, kTrack, fill, anchor, pos, size);
    s->minValue = 0;
    s->maxValue = maxValue;
    s->interactable = false;  // shows a value; not for dragging
    for (int k = 1; k < ticks; ++k) {
        float x = size.x * float(k) / float(ticks);
        Img(s->transform(), name + "Tick" + N(k), Color(1, 1, 1, 0.9f), ui::kLeft, {x - 2, 0}, {4, size.y});
    }
    return s;
}

// Colour of the object itself (and a scale reset of the pulsing child) as a still state.
AnimationClip Still(Color c, const std::string& pulsePath = "Content") {
    AnimationClip clip;
    clip.Colour("", {{0.0f, c}});
    clip.Scale(pulsePath, {{0.0f, {1, 1}}});
    return clip;
}

AnimationClip Pulse(Color c, const std::string& pulsePath = "Content") {
    AnimationClip clip;
    clip.Colour("", {{0.0f, c}});
    clip.Scale(pulsePath, {{0.0f, {1, 1}}, {0.35f, {1.08f, 1.08f}}, {0.7f, {1, 1}}}, true);
    clip.loop = true;
    return clip;
}

GameObject* QuestionMark(Transform* parent, const std::string& name, Vector2 anchor, Vector2 pos,
                         float side) {
    Image* q = Img(parent, name, kYellow, anchor, pos, {side, side}, side / 2);
    Txt(q->transform(), name + "Text", "?", int(side * 0.7f), kInk, TextAnchor::MiddleCenter, ui::kCenter,
        {0, 2}, {side, side}, true);
    q->gameObject()->SetActive(false);
    return q->gameObject();
}

// A paged horizontal scroll view with the carousel behaviour on it.
GarageCarousel* Carousel(Transform* parent, const std::string& name, const std::string& type, Vector2 anchor,
                         Vector2 pos, Vector2 size, RectTransform** contentOut) {
    ScrollRect* view = ui::MakeScrollView(parent, name, Color(1, 1, 1, 0.01f), anchor, pos, size, contentOut);
    view->vertical = false;
    view->movementType = ScrollRect::MovementType::Unrestricted;
    (*contentOut)->Place(ui::kCenter, {0, 0}, {size.x, size.y});
    view->gameObject()->AddComponent<PagedScroll>();
    GarageCarousel* c = view->gameObject()->AddComponent<GarageCarousel>();
    c->scrollType = type;
    return c;
}

// Round arrow buttons either side of a carousel; each turns a page as a swipe would.
void Arrows(Transform* parent, GarageCarousel* c, const std::string& suffix, Vector2 centre,
            float halfWidth) {
    Ref<GarageCarousel> ref = c;
    const char* glyphs[] = {"<", ">"};
    const char* names[] = {"Prev", "Next"};
    for (int i = 0; i < 2; ++i) {
        const float x = centre.x + (i == 0 ? -halfWidth : halfWidth);
        Image* img = Img(parent, std::string(names[i]) + suffix, Color(0.13f, 0.19f, 0.3f, 0.78f),
                         ui::kBottomLeft, {x - 38, centre.y - 38}, {76, 76}, 38, true);
        Button* b = AddButton(img);
        Txt(img->transform(), std::string(names[i]) + suffix + "Glyph", glyphs[i], 44, Color::white(),
            TextAnchor::MiddleCenter, ui::kCenter, {i == 0 ? -2.0f : 2.0f, 2}, {76, 76}, true);
        const int delta = i == 0 ? -1 : 1;
        b->onClick.AddListener([ref, delta] {
            if (ref) ref->Turn(delta);
        });
    }
}

// The price box of a tile: a navy pill with a coin and the price.
void PriceBox(Transform* tile, const std::string& name, Vector2 anchor, Vector2 pos, Vector2 size,
              BuyableItem* item) {
    Image* box = Img(tile, name, kNavy, anchor, pos, size, size.y / 2, true);
    Button* b = AddButton(box);
    RectTransform* content = ui::MakeStretched(box->transform(), "Content");
    Image* coin = Pic(content->transform(), "BuyState", garage_art::Coin(), ui::kLeft, {14, 0},
                      {size.y - 22, size.y - 22});
    Text* price =
        Txt(content->transform(), "Price", "", int(size.y * 0.48f), Color::white(), TextAnchor::MiddleCenter,
            ui::kCenter, {size.y * 0.35f, 0}, {size.x - size.y - 10, size.y - 12}, true);
    auto* templ = box->gameObject()->AddComponent<BoxTemplate>();
    auto* anim = box->gameObject()->AddComponent<Animator>();
    anim->AddState("Check", Still(kNavy));
    anim->AddState("Shop", Still(kNavyDeep));
    anim->AddState("Confirm", Pulse(kGreen));
    anim->AddState("Bought", Still(kGreen));
    templ->backgroundImage = box;
    templ->priceText = price;
    templ->buyState = coin;
    templ->animator = anim;
    item->templ = templ;
    Ref<BuyableItem> ref = item;
    b->onClick.AddListener([ref] {
        if (ref) ref->TryBuyItem();
    });
}

struct TileParts {
    RectTransform* tile;
    SelectDeselect* selector;
    BuyableItem* item;
    Image* card;
    Image* stage;
};

// The common frame of a tile: the tile object with its selector and purchase, the card button,
// the coloured stage for the picture, the name and the price box.
TileParts Tile(Transform* content, const std::string& type, int n, Vector2 size, float stageHeight,
               Color stageColour, const std::string& title, GarageText titleId, Vector2 boxSize) {
    const std::string num = N(n);
    RectTransform* tile = ui::MakeRect(content, type + num, ui::kCenter, {0, 0}, size);
    auto* sd = tile->gameObject()->AddComponent<SelectDeselect>();
    auto* item = tile->gameObject()->AddComponent<BuyableItem>();
    sd->type = item->type = type;
    sd->id = item->id = n;
    Image* card = Card(tile->transform(), "Button" + type + num, kPanel, ui::kCenter, {0, 0}, size, 40);
    Button* b = AddButton(card);
    Ref<SelectDeselect> sref = sd;
    const std::string nickname = type + num;
    b->onClick.AddListener([sref, nickname] {
        if (sref) sref->AlterSelection(nickname);
    });
    // A tap on a locked tile's picture opens its purchase, as its price box does; the purchase
    // itself still takes the second tap on the price box.
    Ref<BuyableItem> iref = item;
    b->onClick.AddListener([iref] {
        if (iref && !iref->bought && !iref->buying && iref->state != BuyableItem::EnumState::BOUGHT)
            iref->TryBuyItem();
    });
    Image* stage = Img(card->transform(), "Stage" + type + num, stageColour, ui::kTop, {0, -16},
                       {size.x - 32, stageHeight}, 30);
    Text* name =
        titleId == GarageText::Count
            ? Txt(card->transform(), "Name" + type + num, title, 38, kInk, TextAnchor::MiddleLeft,
                  ui::kBottomLeft, {30, 24}, {size.x - boxSize.x - 66, boxSize.y}, true)
            : Label(card->transform(), "Name" + type + num, titleId, 38, kInk, TextAnchor::MiddleLeft,
                    ui::kBottomLeft, {30, 24}, {size.x - boxSize.x - 66, boxSize.y}, true);
    (void)name;
    PriceBox(tile->transform(), "Box" + type + num, ui::kBottomRight, {-22, 22}, boxSize, item);
    return {tile, sd, item, card, stage};
}

Color Light(Color c, float k) {
    return {c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, 1};
}

// A titled row of an info panel with a value on the right and an optional gauge under it.
struct InfoRow {
    Text* value;
    Slider* gauge;
};

InfoRow InfoLine(Transform* panel, const std::string& name, GarageText caption, SpriteRef icon, float y,
                 const std::string& unit, Color gaugeColour, float gaugeMax, float width = 500) {
    Image* row = Img(panel, name + "Row", kRowBack, ui::kTopLeft, {30, y},
                     {width, gaugeMax > 0 ? 140.0f : 100.0f}, 26);
    Transform* r = row->transform();
    float x = 24;
    if (icon) {
        Pic(r, name + "Icon", std::move(icon), ui::kTopLeft, {20, -12}, {76, 76});
        x = 112;
    }
    // Two lines rather than a smaller size, so the rows of a panel keep one size in both languages.
    Text* label = Label(r, name + "Caption", caption, 30, kMuted, TextAnchor::MiddleLeft, ui::kTopLeft,
                        {x, -12}, {width - x - 170, 76});
    label->wrap = true;
    Text* value = Txt(r, name, "0", 46, kInk, TextAnchor::MiddleRight, ui::kTopRight,
                      {unit.empty() ? -24.0f : -70.0f, -15}, {170, 70}, true);
    if (!unit.empty())
        Txt(r, name + "Unit", unit, 30, kMuted, TextAnchor::MiddleLeft, ui::kTopRight, {-24, -23}, {46, 60},
            true);
    Slider* g = nullptr;
    if (gaugeMax > 0)
        g = Gauge(r, name + "Gauge", gaugeColour, ui::kTopLeft, {24, -98}, {width - 48, 24}, gaugeMax);
    return {value, g};
}

// The wheels of a tile's vehicle picture follow its paint: the first skin has the plain wheels,
// the others the gold ones, as on the road.
class TileWheels : public Component {
    ROV_COMPONENT(TileWheels)
  public:
    int tile = 0;
    std::vector<Ref<Image>> wheels;
    SpriteRef plain, alt;
    void Update() override {
        SelectorManager* s = SelectorManager::instance.get();
        if (!s || tile < 1 || tile > static_cast<int>(s->vehicleSkin.size())) return;
        const SpriteRef& pick = s->vehicleSkin[static_cast<size_t>(tile - 1)] == 0 || !alt ? plain : alt;
        for (auto& w : wheels)
            if (w && pick) w->sprite = pick;
    }
};

// The vehicle as it looks on the road (body per skin, two wheels) fitted into `box`; the body image
// is returned with the skins, or null when those drawings are not available (no renderer).
Image* RoadVehiclePicture(Transform* parent, int tile, Vector2 box, std::vector<SpriteRef>& skins) {
    const VehicleSpec* spec = VehicleCatalog::Get().ByTile(tile);
    if (!spec || !Renderer::Current()) return nullptr;
    const VehicleArt art = MakeVehicleArt(*spec, ShapeOf(*spec));
    if (art.skins.empty() || !art.wheel) return nullptr;
    for (const SpriteRef& sk : art.skins)
        if (!sk || sk->width() <= 0 || sk->height() <= 0) return nullptr;
    const Sprite& body = *art.skins[0];
    const float ppu = body.pixelsPerUnit;
    const Vector2 bodySize{body.width() / ppu, body.height() / ppu};
    const float r = art.wheel->width() / art.wheel->pixelsPerUnit / 2;
    float minX = -body.pivot.x * bodySize.x, minY = -body.pivot.y * bodySize.y;
    float maxX = minX + bodySize.x, maxY = minY + bodySize.y;
    for (float x : {spec->rearWheelX, spec->frontWheelX}) {
        minX = std::min(minX, x - r);
        maxX = std::max(maxX, x + r);
        minY = std::min(minY, spec->wheelY - r);
        maxY = std::max(maxY, spec->wheelY + r);
    }
    const float k = std::min(box.x / (maxX - minX), box.y / (maxY - minY));
    const Vector2 c{(minX + maxX) / 2, (minY + maxY) / 2};
    RectTransform* holder = ui::MakeRect(parent, "PictureVehicle" + N(tile), ui::kCenter, {0, -4}, box);
    Image* bodyImage =
        Img(holder->transform(), "Body", Color::white(), ui::kCenter, (Vector2{0, 0} - c) * k, bodySize * k);
    bodyImage->GetComponent<RectTransform>()->pivot = body.pivot;
    bodyImage->sprite = art.skins[0];
    auto* wheels = holder->gameObject()->AddComponent<TileWheels>();
    wheels->tile = tile;
    wheels->plain = art.wheel;
    wheels->alt = art.wheelAlt;
    const char* names[] = {"WheelRear", "WheelFront"};
    const float xs[] = {spec->rearWheelX, spec->frontWheelX};
    for (int i = 0; i < 2; ++i) {
        Image* wheel = Img(holder->transform(), names[i], Color::white(), ui::kCenter,
                           (Vector2{xs[i], spec->wheelY} - c) * k, Vector2{2 * r, 2 * r} * k);
        wheel->sprite = art.wheel;
        wheels->wheels.push_back(wheel);
    }
    skins = art.skins;
    return bodyImage;
}

}  // namespace

// ------------------------------------------------------------------------------------------------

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
        Image* pill = Img(bar->transform(), slots[i].name, Color(0.1f, 0.15f, 0.25f, 0.82f), ui::kLeft,
                          {i * 285.0f, 0}, {265, 84}, 42);
        Image* disc = Img(pill->transform(), std::string(slots[i].name) + "Disc", Color(1, 1, 1, 0.14f),
                          ui::kLeft, {6, 0}, {72, 72}, 36);
        Pic(disc->transform(), std::string(slots[i].name) + "Icon", slots[i].icon, ui::kCenter, {0, 0},
            {58, 58});
        texts[i] = Txt(pill->transform(), slots[i].text, slots[i].start, 40, Color::white(),
                       TextAnchor::MiddleLeft, ui::kLeft, {92, 0}, {160, 70}, true);
    }
    counters->CoinTextMain = texts[0];
    counters->GemTextMain = texts[1];
    counters->BoostTextMain = texts[2];
    counters->GodTextMain = texts[3];
    w.counters = counters;
    return bar;
}

RectTransform* BuildVehicleCarousel(Transform* parent, GarageWidgets& w) {
    RectTransform* content = nullptr;
    const Vector2 centre{660, 580};
    GarageCarousel* c = Carousel(parent, "ScrollVehicles", "VEHICLE", ui::kBottomLeft,
                                 centre - Vector2{610, 270}, {1220, 540}, &content);
    // The scroll view hangs from its bottom-left corner here; the pages are laid out from its centre.
    auto* power = c->gameObject()->AddComponent<PowerUpVehiclePart>();
    power->scrollSnap = c;
    c->gameObject()->AddComponent<GetNewPlayerMan>();
    for (int n = 1; n <= 8; ++n) {
        const Color colour = garage_art::TileColor(n);
        TileParts t = Tile(content->transform(), "Vehicle", n, {620, 450}, 318, Light(colour, 0.72f),
                           garage_art::VehicleName(n), GarageText::Count, {290, 84});
        // The road drawings when they can be made, the garage's own otherwise.
        Image* art = RoadVehiclePicture(t.stage->transform(), n, {540, 290}, t.selector->sprites);
        if (!art) {
            for (int k = 0; k < garage_art::SkinCount(n); ++k)
                t.selector->sprites.push_back(garage_art::Vehicle(n, k));
            art = Pic(t.stage->transform(), "PictureVehicle" + N(n), t.selector->sprites[0], ui::kCenter,
                      {0, -4}, {560, 350});
        }
        t.selector->image = art;
        Image* wheel = Img(t.card->transform(), "ColorWheelVehicle" + N(n), Color::white(), ui::kBottomRight,
                           {-26, 22}, {84, 84}, 0, true);
        wheel->sprite = garage_art::ColorWheel();
        Button* wb = AddButton(wheel);
        Ref<BuyableItem> iref = t.item;
        wb->onClick.AddListener([iref] {
            if (iref) iref->ChangeSkin();
        });
        wheel->gameObject()->SetActive(false);
        t.item->colorWheel = wheel->gameObject();
        c->selectors.push_back(t.selector);
        c->pages.push_back(t.tile);
    }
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
    const Part parts[] = {{"UpgradeEngine", "Engine", GarageText::Engine, garage_art::EngineIcon(), kBlue},
                          {"UpgradeFuel", "Fuel", GarageText::Fuel, garage_art::FuelIcon(), kOrange},
                          {"UpgradeGrip", "Grip", GarageText::Grip, garage_art::GripIcon(), kPurple}};
    w.upgrades.clear();
    for (int i = 0; i < 3; ++i) {
        const Part& p = parts[i];
        Img(row->transform(), std::string(p.name) + "Shadow", kShadow, ui::kLeft, {i * 420.0f, -8},
            {380, 150}, 36);
        Image* bg = Img(row->transform(), p.name, p.colour, ui::kLeft, {i * 420.0f, 0}, {380, 150}, 36, true);
        Button* b = AddButton(bg);
        bg->gameObject()->AddComponent<garage::Selectable>()->scaleMultiplier = 1.05f;
        RectTransform* content = ui::MakeStretched(bg->transform(), "Content");
        Transform* ct = content->transform();
        Image* disc = Img(ct, "IconDisc", Color(1, 1, 1, 0.22f), ui::kLeft, {16, 0}, {112, 112}, 56);
        Pic(disc->transform(), "Icon", p.icon, ui::kCenter, {0, 0}, {86, 86});
        Label(ct, std::string(p.name) + "Label", p.label, 34, Color::white(), TextAnchor::MiddleLeft,
              ui::kTopLeft, {144, -16}, {222, 48}, true);
        RectTransform* priceRow = ui::MakeRect(ct, "PriceRow", ui::kBottomLeft, {144, 20}, {222, 60});
        Image* coin = Pic(priceRow->transform(), "Coin", garage_art::Coin(), ui::kLeft, {0, 0}, {48, 48});
        Text* price = Txt(priceRow->transform(), std::string(p.name) + "Price", "", 40, Color::white(),
                          TextAnchor::MiddleLeft, ui::kLeft, {56, 0}, {166, 60}, true);
        price->shadowColor = Color(0, 0, 0, 0.25f);
        Text* max = Label(ct, "MaxLabel", GarageText::Max, 52, Color::white(), TextAnchor::MiddleLeft,
                          ui::kBottomLeft, {144, 16}, {222, 66}, true);
        max->gameObject()->SetActive(false);
        GameObject* question = QuestionMark(bg->transform(), "QuestionMark", ui::kTopRight, {-12, -12}, 52);

        auto* anim = bg->gameObject()->AddComponent<Animator>();
        AnimationClip check = Still(p.colour);
        check.Active("Content/MaxLabel", {{0.0f, false}}).Active("Content/PriceRow", {{0.0f, true}});
        AnimationClip shop = Still(kSlate);
        shop.Active("Content/MaxLabel", {{0.0f, false}}).Active("Content/PriceRow", {{0.0f, true}});
        AnimationClip upgrade = Pulse(kGreen);
        upgrade.Active("QuestionMark", {{0.0f, true}});
        AnimationClip maxed = Still(kGold);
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
    Button* cancel =
        Pill(holder->transform(), "UpgradeCancel", GarageText::Cancel, kRed, ui::kCenter, {0, 0}, {240, 72});
    auto* uc = cancel->gameObject()->AddComponent<UpgradeCancelButton>();
    Ref<UpgradeCancelButton> ucRef = uc;
    cancel->onClick.AddListener([ucRef] {
        if (ucRef) ucRef->OnClick();
    });
    holder->gameObject()->SetActive(false);
    w.upgradeCancel = uc;
    return row;
}

RectTransform* BuildTuningPanel(Transform* parent, GarageWidgets& w) {
    Image* panel = Card(parent, "TuningPanel", kPanel, ui::kBottomRight, {-30, 220}, {590, 720}, 40);
    Transform* p = panel->transform();
    panel->raycastTarget = false;
    Label(p, "TuningTitle", GarageText::Tuning, 48, kInk, TextAnchor::MiddleLeft, ui::kTopLeft, {34, -20},
          {520, 64}, true);
    auto* tunings = panel->gameObject()->AddComponent<GenerateCarTunings>();
    struct Part {
        const char* key;
        GarageText label;
        SpriteRef icon;
        Color colour;
    };
    const Part parts[] = {{"Engine", GarageText::Engine, garage_art::EngineIcon(), kBlue},
                          {"Fuel", GarageText::Fuel, garage_art::FuelIcon(), kOrange},
                          {"Grip", GarageText::Grip, garage_art::GripIcon(), kPurple}};
    for (int i = 0; i < 3; ++i) {
        const Part& part = parts[i];
        const std::string key = part.key;
        Image* row = Img(p, key + "Row", kRowBack, ui::kTopLeft, {26, -100.0f - i * 204.0f}, {538, 190}, 28);
        Transform* r = row->transform();
        Pic(r, key + "Icon", part.icon, ui::kTopLeft, {18, -16}, {78, 78});
        Label(r, key + "Name", part.label, 34, kInk, TextAnchor::MiddleLeft, ui::kTopLeft, {110, -20},
              {250, 50}, true);
        Label(r, key + "RankCaption", GarageText::Rank, 26, kMuted, TextAnchor::MiddleLeft, ui::kTopLeft,
              {110, -66}, {200, 34});
        Image* badge = Img(r, key + "RankBadge", part.colour, ui::kTopRight, {-18, -16}, {86, 86}, 43);
        Text* rank = Txt(badge->transform(), "Rank" + key, "1", 40, Color::white(), TextAnchor::MiddleCenter,
                         ui::kCenter, {0, 0}, {78, 70}, true);
        Slider* slider = Gauge(r, "Slider" + key, part.colour, ui::kTopLeft, {18, -112}, {502, 26}, 6, 6);
        slider->wholeNumbers = true;
        slider->value = 1;
        Label(r, key + "NextCaption", GarageText::NextUpgrade, 26, kMuted, TextAnchor::MiddleLeft,
              ui::kBottomLeft, {18, 10}, {260, 40});
        Pic(r, key + "NextCoin", garage_art::Coin(), ui::kBottomRight, {-186, 12}, {36, 36});
        Text* price = Txt(r, key + "PriceText", "200", 34, kInk, TextAnchor::MiddleRight, ui::kBottomRight,
                          {-18, 8}, {164, 44}, true);
        price->gameObject()->tag = key + "Price";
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

RectTransform* BuildCharacterPanel(Transform* parent, GarageWidgets& w) {
    Image* back = Overlay(parent, "ScrollCharacters", GarageText::Drivers);
    Transform* p = back->transform()->parent();
    RectTransform* content = nullptr;
    // Panel space starts 30 units in from the screen's left and bottom edges.
    const Vector2 centre{630, 540};
    GarageCarousel* c = Carousel(p, "CharacterCarousel", "CHARACTER", ui::kBottomLeft,
                                 centre - Vector2{540, 300}, {1080, 600}, &content);
    for (int n = 1; n <= 5; ++n) {
        const Color colour = garage_art::TileColor(n + 2);
        TileParts t = Tile(content->transform(), "Character", n, {470, 560}, 404, Light(colour, 0.7f),
                           garage_art::CharacterName(n), GarageText::Count, {230, 80});
        Pic(t.stage->transform(), "PictureCharacter" + N(n), garage_art::Character(n), ui::kCenter, {0, -8},
            {370, 370});
        c->selectors.push_back(t.selector);
        c->pages.push_back(t.tile);
    }
    c->Layout();
    Arrows(p, c, "Character", centre, 500);

    Image* info = Card(p, "CharacterInfo", kPanel, ui::kBottomRight, {-30, 200}, {560, 620}, 40);
    Transform* ip = info->transform();
    info->raycastTarget = false;
    auto* gen = info->gameObject()->AddComponent<GenerateCharInfo>();
    InfoRow level =
        InfoLine(ip, "CharacterLevel", GarageText::DriverLevel, garage_art::Character(1), -24, "", kBlue, 0);
    InfoRow xp = InfoLine(ip, "CharacterXp", GarageText::Experience, nullptr, -140, "%", kGreen, 100);
    InfoRow air = InfoLine(ip, "CharacterAirTime", GarageText::AirTime, nullptr, -296, "s", kOrange, 30);
    InfoRow luck = InfoLine(ip, "CharacterLuck", GarageText::Luck, nullptr, -452, "", kPurple, 100);
    if (Transform* icon = level.value->transform()->parent()->Find("CharacterLevelIcon")) {
        auto* h = icon->gameObject()->AddComponent<ImageHolder>();
        h->nickname = "Character";
        h->target = icon->gameObject()->GetComponent<Image>();
        for (int n = 1; n <= 5; ++n) h->sprites.push_back(garage_art::Character(n));
    }
    // The experience row shows only its gauge: the figure is the level above.
    xp.value->gameObject()->SetActive(false);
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

RectTransform* BuildLevelPanel(Transform* parent, GarageWidgets& w) {
    Image* back = Overlay(parent, "ScrollLevels", GarageText::Levels);
    Transform* p = back->transform()->parent();
    RectTransform* content = nullptr;
    const Vector2 centre{630, 540};
    GarageCarousel* c = Carousel(p, "LevelCarousel", "LEVEL", ui::kBottomLeft, centre - Vector2{540, 300},
                                 {1080, 600}, &content);
    const GarageText names[] = {GarageText::LevelName1, GarageText::LevelName2, GarageText::LevelName3,
                                GarageText::LevelName4, GarageText::LevelName5};
    for (int n = 1; n <= 5; ++n) {
        TileParts t =
            Tile(content->transform(), "Level", n, {660, 540}, 400, kTrack, "", names[n - 1], {260, 80});
        Pic(t.stage->transform(), "PictureLevel" + N(n), garage_art::LevelPicture(n), ui::kCenter, {0, 0},
            {628, 390});
        c->selectors.push_back(t.selector);
        c->pages.push_back(t.tile);
    }
    c->Layout();
    Arrows(p, c, "Level", centre, 500);

    Image* info = Card(p, "LevelInfo", kPanel, ui::kBottomRight, {-30, 360}, {560, 460}, 40);
    Transform* ip = info->transform();
    info->raycastTarget = false;
    auto* gen = info->gameObject()->AddComponent<GenerateLevelInfo>();
    InfoRow best =
        InfoLine(ip, "LevelBest", GarageText::BestDistance, garage_art::LevelPicture(1), -30, "m", kBlue, 0);
    InfoRow vehicle =
        InfoLine(ip, "LevelVehicle", GarageText::WithVehicle, garage_art::Vehicle(1, 0), -170, "m", kBlue, 0);
    InfoRow driver =
        InfoLine(ip, "LevelDriver", GarageText::WithDriver, garage_art::Character(1), -310, "m", kBlue, 0);
    gen->textKmMax = best.value;
    gen->textKmVehicle = vehicle.value;
    gen->textKmCharacter = driver.value;
    // The pictures follow the selection.
    if (Transform* v = vehicle.value->transform()->parent()->Find("LevelVehicleIcon")) {
        auto* h = v->gameObject()->AddComponent<ImageHolder>();
        h->nickname = "Vehicle";
        h->target = v->gameObject()->GetComponent<Image>();
        for (int t = 1; t <= 8; ++t) h->sprites.push_back(garage_art::Vehicle(t, 0));
        for (int k = 0; k < garage_art::SkinCount(7); ++k)
            h->tile7Sprites.push_back(garage_art::Vehicle(7, k));
    }
    if (Transform* d = driver.value->transform()->parent()->Find("LevelDriverIcon")) {
        auto* h = d->gameObject()->AddComponent<ImageHolder>();
        h->nickname = "Character";
        h->target = d->gameObject()->GetComponent<Image>();
        for (int n = 1; n <= 5; ++n) h->sprites.push_back(garage_art::Character(n));
    }
    if (Transform* l = best.value->transform()->parent()->Find("LevelBestIcon")) {
        auto* h = l->gameObject()->AddComponent<ImageHolder>();
        h->nickname = "Level";
        h->target = l->gameObject()->GetComponent<Image>();
        for (int n = 1; n <= 5; ++n) h->sprites.push_back(garage_art::LevelPicture(n));
    }
    w.levels = c;
    w.levelInfo = gen;
    w.levelPanel = p->gameObject();
    return p->gameObject()->GetComponent<RectTransform>();
}

namespace {

// A shop offer's price pill: a gem and the price, with a question mark while confirming.
struct PricePill {
    Image* pill;
    Text* price;
    Image* gem;
};

PricePill GemPrice(Transform* parent, Vector2 anchor, Vector2 pos, Vector2 size) {
    Image* pill = Img(parent, "Pill", kNavy, anchor, pos, size, size.y / 2);
    RectTransform* content = ui::MakeStretched(pill->transform(), "Content");
    Image* gem =
        Pic(content->transform(), "Gem", garage_art::Gem(), ui::kLeft, {12, 0}, {size.y - 18, size.y - 18});
    Text* price =
        Txt(content->transform(), "Price", "", int(size.y * 0.52f), Color::white(), TextAnchor::MiddleCenter,
            ui::kCenter, {size.y * 0.3f, 0}, {size.x - size.y - 8, size.y - 10}, true);
    return {pill, price, gem};
}

Animator* OfferStates(GameObject* go) {
    auto* anim = go->AddComponent<Animator>();
    // The pill changes colour and pulses; the offer card keeps its own look.
    AnimationClip check;
    check.Colour("Pill", {{0.0f, kNavy}}).Scale("Pill", {{0.0f, {1, 1}}});
    AnimationClip upgrade;
    upgrade.Colour("Pill", {{0.0f, kPurple}})
        .Scale("Pill", {{0.0f, {1, 1}}, {0.35f, {1.08f, 1.08f}}, {0.7f, {1, 1}}}, true);
    upgrade.loop = true;
    anim->AddState("Check", check);
    anim->AddState("Upgrade", upgrade);
    return anim;
}

Image* ShopPage(Transform* content, const std::string& name, GarageText title) {
    // The page is laid out by the carousel; its shadow moves with it.
    RectTransform* root = ui::MakeRect(content, name, ui::kCenter, {0, 0}, {660, 640});
    Image* page = Card(root->transform(), name + "Card", kPanel, ui::kCenter, {0, 0}, {660, 640}, 40);
    page->raycastTarget = false;
    Label(page->transform(), name + "Title", title, 40, kInk, TextAnchor::MiddleCenter, ui::kTop, {0, -20},
          {600, 56}, true);
    return page;
}

}  // namespace

void ShopPageFocus::OnCanvasLayout() {
    GarageCarousel* c = carousel.get();
    auto* scroll = c ? c->GetComponent<ScrollRect>() : nullptr;
    auto* paging = c ? c->GetComponent<PagedScroll>() : nullptr;
    if (!scroll || !scroll->content || !paging || paging->pageStep <= 0) return;
    const float contentX = scroll->content->anchoredPosition.x;
    for (const Ref<RectTransform>& page : c->pages) {
        if (!page) continue;
        const float away = std::fabs(page->anchoredPosition.x + contentX) / paging->pageStep;
        const float k = 1.0f + (sideScale - 1.0f) * std::min(1.0f, away);
        page->transform()->localScale = {k, k, 1};
    }
}

RectTransform* BuildShopPanel(Transform* parent, GarageWidgets& w) {
    Image* back = Overlay(parent, "ScrollShopGems", GarageText::Shop);
    Transform* p = back->transform()->parent();
    RectTransform* content = nullptr;
    const Vector2 centre{930, 470};
    GarageCarousel* c = Carousel(p, "ShopCarousel", "SHOP", ui::kBottomLeft, centre - Vector2{880, 330},
                                 {1760, 660}, &content);
    Image* gems = ShopPage(content->transform(), "ShopPageGems", GarageText::GemsPage);
    Image* powers = ShopPage(content->transform(), "ShopPagePowerUps", GarageText::ConsumablesPage);
    Image* coins = ShopPage(content->transform(), "ShopPageCoins", GarageText::CoinsPage);
    for (Image* page : {gems, powers, coins})
        c->pages.push_back(page->transform()->parent()->gameObject()->GetComponent<RectTransform>());
    c->Layout();
    c->gameObject()->AddComponent<ShopPageFocus>()->carousel = c;

    const ShopSettings& settings = ShopSettings::Get();
    auto cellPos = [](int k) {
        return Vector2{-207.0f + float(k % 3) * 207.0f, 110.0f - float(k / 3) * 268.0f};
    };

    w.gemPacks.clear();
    for (int k = 0; k < 6; ++k) {
        Image* cell = Img(gems->transform(), "BuyGems" + N(k + 1), Color::RGB(0xE8F7FF), ui::kCenter,
                          cellPos(k), {190, 250}, 28, true);
        w.gemPacks.push_back(AddButton(cell));
        Pic(cell->transform(), "Picture", garage_art::GemPile(k), ui::kTop, {0, -10}, {170, 120});
        Txt(cell->transform(), "Amount", counters::FormatCount(ShopSettings::Get().gemPacks[size_t(k)].gems), 34, kInk,
            TextAnchor::MiddleCenter, ui::kTop, {0, -132}, {176, 44}, true);
        Image* pill = Img(cell->transform(), "Pill", kGreen, ui::kBottom, {0, 12}, {166, 54}, 27);
        Txt(pill->transform(), "Price", "", 28, Color::white(), TextAnchor::MiddleCenter, ui::kCenter, {0, 0},
            {150, 46}, true);
    }

    struct Offer {
        const char* name;
        GarageText title, grant;
        SpriteRef icon;
        float y;
    };
    const Offer offers[] = {
        {"BuyBoost", GarageText::Boost, GarageText::BoostGrant, garage_art::BoostIcon(), 110},
        {"BuyGod", GarageText::GodMode, GarageText::GodGrant, garage_art::GodIcon(), -160}};
    for (int i = 0; i < 2; ++i) {
        const Offer& o = offers[i];
        Image* card = Img(powers->transform(), o.name, Color::RGB(0xF1ECFF), ui::kCenter, {0, o.y},
                          {600, 250}, 32, true);
        Button* b = AddButton(card);
        Transform* t = card->transform();
        Image* disc = Img(t, "IconDisc", Color::white(), ui::kLeft, {24, 0}, {170, 170}, 85);
        Pic(disc->transform(), "Icon", o.icon, ui::kCenter, {0, 0}, {130, 130});
        Label(t, std::string(o.name) + "Title", o.title, 44, kInk, TextAnchor::MiddleLeft, ui::kTopLeft,
              {222, -26}, {350, 60}, true);
        Label(t, std::string(o.name) + "Grant", o.grant, 28, kMuted, TextAnchor::MiddleLeft, ui::kTopLeft,
              {222, -88}, {350, 44});
        PricePill pp = GemPrice(t, ui::kBottomLeft, {222, 26}, {220, 76});
        GameObject* q = QuestionMark(t, "QuestionMark", ui::kTopRight, {-14, -14}, 56);
        Animator* anim = OfferStates(card->gameObject());
        GemShopButton* button;
        if (i == 0) {
            auto* boost = card->gameObject()->AddComponent<BuyBoost>();
            boost->animator = anim;
            boost->priceText = pp.price;
            boost->questionMark = q;
            w.boost = boost;
            button = boost;
        } else {
            auto* god = card->gameObject()->AddComponent<BuyGod>();
            god->animator = anim;
            god->priceText = pp.price;
            god->questionMark = q;
            w.god = god;
            button = god;
        }
        Ref<GemShopButton> ref = button;
        b->onClick.AddListener([ref] {
            if (ref) ref->TryBuy();
        });
    }

    w.coinPacks.clear();
    for (int k = 0; k < 6; ++k) {
        const CoinPack& pack = settings.coinPacks[size_t(k)];
        Image* cell = Img(coins->transform(), "BuyCoin" + N(k + 1), Color::RGB(0xFFF6DD), ui::kCenter,
                          cellPos(k), {190, 250}, 28, true);
        Button* b = AddButton(cell);
        Transform* t = cell->transform();
        Pic(t, "Picture", garage_art::CoinPile(k), ui::kTop, {0, -10}, {170, 120});
        Txt(t, "Amount", "+" + counters::FormatCount(pack.coins), 32, kInk, TextAnchor::MiddleCenter,
            ui::kTop, {0, -132}, {180, 44}, true);
        PricePill pp = GemPrice(t, ui::kBottom, {0, 12}, {170, 56});
        GameObject* q = QuestionMark(t, "QuestionMark", ui::kTopRight, {-8, -8}, 46);
        auto* templ = cell->gameObject()->AddComponent<ShopCoinTemplate>();
        templ->backgroundImage = pp.pill;
        templ->priceText = pp.price;
        templ->buyState = pp.gem;
        templ->animator = OfferStates(cell->gameObject());
        templ->questionMark = q;
        auto* coin = cell->gameObject()->AddComponent<BuyCoin>();
        coin->templ = templ;
        coin->price = pack.gems;
        coin->value = pack.coins;
        Ref<BuyCoin> ref = coin;
        b->onClick.AddListener([ref] {
            if (ref) ref->TryBuy();
        });
        w.coinPacks.push_back(coin);
    }
    Arrows(p, c, "Shop", centre, 900);

    RectTransform* holder = ui::MakeRect(p, "BuyCoinCancelHolder", ui::kBottom, {0, 36}, {260, 76});
    Button* cancel =
        Pill(holder->transform(), "BuyCoinCancel", GarageText::Cancel, kRed, ui::kCenter, {0, 0}, {260, 76});
    auto* cc = cancel->gameObject()->AddComponent<BuyCoinCancel>();
    Ref<BuyCoinCancel> ccRef = cc;
    cancel->onClick.AddListener([ccRef] {
        if (ccRef) ccRef->OnClick();
    });
    holder->gameObject()->SetActive(false);
    w.coinCancel = cc;

    // The shop opens through this toggle when a price cannot be paid; it lives beside the panel,
    // so it exists while the panel is hidden.
    RectTransform* toggleObject = ui::MakeRect(parent, "ShopToggle", ui::kCenter, {0, 0}, {0, 0});
    auto* toggle = toggleObject->gameObject()->AddComponent<UIToggle>();
    toggle->activeObjects.push_back(p->gameObject());
    w.openShop = toggle;
    w.shop = c;
    w.shopPanel = p->gameObject();
    p->gameObject()->SetActive(false);
    return p->gameObject()->GetComponent<RectTransform>();
}

RectTransform* BuildPurchaseCancel(Transform* parent, GarageWidgets& w) {
    // Under the carousels' centre, where every panel leaves room for it.
    RectTransform* holder = ui::MakeRect(parent, "BuyCancelHolder", ui::kBottomLeft, {530, 212}, {260, 76});
    Button* cancel =
        Pill(holder->transform(), "BuyCancel", GarageText::Cancel, kRed, ui::kCenter, {0, 0}, {260, 76});
    auto* bc = cancel->gameObject()->AddComponent<BuyCancelButton>();
    Ref<BuyCancelButton> ref = bc;
    cancel->onClick.AddListener([ref] {
        if (ref) ref->OnClick();
    });
    holder->gameObject()->SetActive(false);
    w.buyCancel = bc;
    return holder;
}

RectTransform* BuildGodWindow(Transform* parent, GarageWidgets& w) {
    RectTransform* root = ui::MakeStretched(parent, "BuyGodWindow");
    Image* dim = root->gameObject()->AddComponent<Image>(Color(0.05f, 0.08f, 0.15f, 0.55f));
    dim->raycastTarget = true;
    Image* card = Card(root->transform(), "BuyGodWindowCard", kPanel, ui::kCenter, {0, 0}, {780, 500}, 44);
    Transform* t = card->transform();
    Image* disc = Img(t, "BuyGodWindowDisc", Color::RGB(0xF1ECFF), ui::kTop, {0, -30}, {150, 150}, 75);
    Pic(disc->transform(), "BuyGodWindowIcon", garage_art::GodIcon(), ui::kCenter, {0, 0}, {116, 116});
    Label(t, "BuyGodWindowTitle", GarageText::GodWindowTitle, 48, kInk, TextAnchor::MiddleCenter, ui::kTop,
          {0, -190}, {700, 60}, true);
    Text* description =
        ui::MakeText(t, "BuyGodWindowDescription", GarageString(GarageText::GodWindowDescription), 30, kMuted,
                     TextAnchor::UpperCenter, ui::kTop, {0, -258}, {660, 90});
    TranslateLabel(description, GarageText::GodWindowDescription);

    Image* buy = Img(t, "BuyGodWindowBuy", kPurple, ui::kBottom, {-150, 34}, {300, 96}, 48, true);
    Button* buyButton = AddButton(buy);
    Pic(buy->transform(), "Gem", garage_art::Gem(), ui::kLeft, {22, 0}, {62, 62});
    Text* price = Txt(buy->transform(), "Price", std::to_string(ShopSettings::Get().godWindowGems), 44,
                      Color::white(), TextAnchor::MiddleCenter, ui::kCenter, {30, 0}, {190, 80}, true);
    Button* cancel =
        Pill(t, "BuyGodWindowCancel", GarageText::Cancel, kSlate, ui::kBottom, {180, 34}, {240, 96}, 38);

    auto* window = root->gameObject()->AddComponent<BuyGodWindow>();
    window->buttonBuyText = price;
    window->descriptionText = description;
    Ref<BuyGodWindow> ref = window;
    buyButton->onClick.AddListener([ref] {
        if (ref) ref->Buy();
    });
    cancel->onClick.AddListener([ref] {
        if (ref) ref->CancelTransaction();
    });
    root->gameObject()->SetActive(false);
    w.godWindow = window;
    return root;
}

ImageHolder* AddSelectionPicture(Transform* parent, const std::string& name, const std::string& nickname,
                                 Vector2 anchor, Vector2 pos, Vector2 size) {
    Image* img = Img(parent, name, Color::white(), anchor, pos, size);
    img->preserveAspect = true;
    auto* h = img->gameObject()->AddComponent<ImageHolder>();
    h->nickname = nickname;
    h->target = img;
    if (nickname == "Vehicle") {
        for (int t = 1; t <= 8; ++t) h->sprites.push_back(garage_art::Vehicle(t, 0));
        for (int k = 0; k < garage_art::SkinCount(7); ++k)
            h->tile7Sprites.push_back(garage_art::Vehicle(7, k));
    } else if (nickname == "Character") {
        for (int n = 1; n <= 5; ++n) h->sprites.push_back(garage_art::Character(n));
    } else if (nickname == "Level") {
        for (int n = 1; n <= 5; ++n) h->sprites.push_back(garage_art::LevelPicture(n));
    }
    if (!h->sprites.empty()) img->sprite = h->sprites[0];
    return h;
}

// ------------------------------------------------------------------------------------------------

void FinishGarageWiring(GarageWidgets& w) {
    GameObject* buyHolder = nullptr;
    if (w.buyCancel) {
        if (Transform* parent = w.buyCancel->transform()->parent()) buyHolder = parent->gameObject();
    }
    std::vector<Ref<BuyableItem>> allTiles;
    for (GarageCarousel* c : {w.vehicles.get(), w.characters.get(), w.levels.get()}) {
        if (!c) continue;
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
        w.openShop->inactiveObjects.clear();
        if (w.characterPanel) w.openShop->inactiveObjects.push_back(w.characterPanel);
        if (w.levelPanel) w.openShop->inactiveObjects.push_back(w.levelPanel);
    }

    // Cancel buttons and the window above everything else beside them.
    if (upgradeHolder) upgradeHolder->transform()->SetAsLastSibling();
    if (w.shopPanel) w.shopPanel->transform()->SetAsLastSibling();
    if (buyHolder) buyHolder->transform()->SetAsLastSibling();
    if (coinHolder) coinHolder->transform()->SetAsLastSibling();
    if (w.godWindow) w.godWindow->transform()->SetAsLastSibling();
}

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

std::vector<int> GarageSkinCounts() {
    std::vector<int> counts;
    for (int t = 1; t <= 8; ++t) counts.push_back(garage_art::SkinCount(t));
    return counts;
}

}  // namespace rov
