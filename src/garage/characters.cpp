/*
 * Reads driver characters from JSON, checks them, and turns them into inactive GameObject
 * templates with code-drawn body and head sprites. Parse walks from the list to a character to its
 * look and stops at the first failed check. Load and Get reach the data through a SettingsFile,
 * which falls back on the built-in set. The builders then make one template per entry in list
 * order, with the drawing and the sprite pivots sharing the hip and head pixel constants.
 */
#include "garage/characters.h"

#include <nlohmann/json.hpp>

#include <optional>

#include "driving/driver.h"
#include "look/hud_art.h"
#include "look/palette.h"
#include "platform/core/core.h"
#include "platform/core/data_reader.h"
#include "platform/core/settings_file.h"
#include "platform/physics/physics.h"
#include "platform/render/sprite_renderer.h"
#include "profile/character.h"

namespace rov {
namespace {

constexpr size_t kMaxFileBytes = 64 * 1024;
constexpr float kPixelsPerUnit = 200.0f;
// Drawn behind the car body, so the cabin frames the driver.
constexpr int kBodyOrder = 1, kHeadOrder = 2;

struct HeadwearName {
    const char* name;
    Headwear value;
};
// The names are matched exactly, and case counts. A new entry also needs the error text in
// ParseLook and a case in DrawDriverHead, since neither is derived from this table.
constexpr HeadwearName kHeadwear[] = {{"none", Headwear::None},
                                      {"cap", Headwear::Cap},
                                      {"helmet", Headwear::Helmet},
                                      {"beanie", Headwear::Beanie},
                                      {"cowboy", Headwear::Cowboy}};

// Leaves out untouched unless the value is read as a string and parses as a colour. The path
// arrives with its trailing dot, so path + key reads like characters[2].look.skin in the message.
bool ReadColour(const nlohmann::json& obj, const char* key, const std::string& path, const data::Reader& ctx,
                Color& out) {
    std::string text;
    if (!ctx.String(obj, key, path, text)) return false;
    const std::optional<Color> colour = look::ParseHexColour(text);
    if (!colour) return ctx.Fail(path + key, "must be a colour written #RRGGBB");
    out = *colour;
    return true;
}

// Writes the fields of look one by one, so a failure can leave it half filled. Parse copes with
// that by dropping its whole local catalogue.
bool ParseLook(const nlohmann::json& j, const std::string& path, const data::Reader& ctx,
               CharacterLook& look) {
    if (!j.is_object()) return ctx.Fail(path, "must be an object");
    static const char* const known[] = {"skin", "hair", "shirt", "trim", "headwear", "headwearColor"};
    if (!ctx.OnlyKnownKeys(j, known, path + ".")) return false;
    const std::string p = path + ".";
    if (!ReadColour(j, "skin", p, ctx, look.skin) || !ReadColour(j, "hair", p, ctx, look.hair) ||
        !ReadColour(j, "shirt", p, ctx, look.shirt) || !ReadColour(j, "trim", p, ctx, look.trim) ||
        !ReadColour(j, "headwearColor", p, ctx, look.headwearColor))
        return false;
    std::string hw;
    if (!ctx.String(j, "headwear", p, hw)) return false;
    for (const HeadwearName& h : kHeadwear) {
        if (hw == h.name) {
            look.headwear = h.value;
            return true;
        }
    }
    return ctx.Fail(p + "headwear", "must be one of none, cap, helmet, beanie, cowboy");
}

bool ParseCharacter(const nlohmann::json& j, const std::string& path, const data::Reader& ctx,
                    CharacterDef& def) {
    if (!j.is_object()) return ctx.Fail(path, "must be an object");
    static const char* const known[] = {"nickname", "baseAcceleration", "maxAcceleration", "look"};
    const std::string p = path + ".";
    if (!ctx.OnlyKnownKeys(j, known, p)) return false;
    if (!ctx.String(j, "nickname", p, def.nickname)) return false;
    if (def.nickname.empty() || def.nickname.size() > 24)
        return ctx.Fail(p + "nickname", "must be 1 to 24 characters");
    // The loop variable is unsigned on purpose. Where plain char is signed, the bytes of a
    // non-ASCII UTF-8 letter would be negative, compare below 0x20 and get an accented nickname
    // refused.
    for (unsigned char c : def.nickname)
        if (c < 0x20 || c == 0x7f) return ctx.Fail(p + "nickname", "must not hold control characters");
    if (!ctx.Number(j, "baseAcceleration", p, def.baseAcceleration) ||
        !ctx.Number(j, "maxAcceleration", p, def.maxAcceleration))
        return false;
    if (def.baseAcceleration <= 0.0f || def.baseAcceleration > 10000.0f)
        return ctx.Fail(p + "baseAcceleration", "must be above 0 and at most 10000");
    // Comparing with the base, already known to be above 0, also keeps the ceiling positive. Equal
    // values pass: 600 with 600 is accepted, 600 with 599 is refused.
    if (def.maxAcceleration < def.baseAcceleration || def.maxAcceleration > 10000.0f)
        return ctx.Fail(p + "maxAcceleration", "must be at least baseAcceleration and at most 10000");
    auto look = j.find("look");
    if (look == j.end()) return ctx.Fail(p + "look", "missing");
    return ParseLook(*look, p + "look", ctx, def.look);
}

}  // namespace

std::string CharacterCatalog::DefaultPath() {
    return Application::AssetPath("characters.json");
}

// Builds into a local catalogue and moves it to out at the very end, so refused text leaves the
// caller's catalogue as it was. Failures reach error through the reader, which is handed its
// address.
bool CharacterCatalog::Parse(const std::string& path, const std::string& text, CharacterCatalog& out,
                             std::string& error) {
    data::Reader ctx(path, &error);
    auto doc = ctx.ParseObject(text);
    if (!doc) return false;
    static const char* const known[] = {"characters"};
    if (!ctx.OnlyKnownKeys(*doc, known, "")) return false;
    auto list = doc->find("characters");
    if (list == doc->end()) return ctx.Fail("characters", "missing");
    // The count is settled before the loop, so a parsed catalogue has an entry for every character
    // number from 1 to 5. The number in the message is written by hand and must follow
    // kCharacters.
    if (!list->is_array() || list->size() != kCharacters)
        return ctx.Fail("characters", "must be a list of exactly 5 characters");
    CharacterCatalog c;
    for (size_t i = 0; i < list->size(); ++i) {
        CharacterDef def;
        if (!ParseCharacter((*list)[i], "characters[" + std::to_string(i) + "]", ctx, def)) return false;
        c.characters.push_back(std::move(def));
    }
    out = std::move(c);
    return true;
}

namespace {
// The shipped file's installed copy (Get) and the same checks for any other file (Load).
SettingsFile<CharacterCatalog> MakeCharacterFile() {
    return SettingsFile<CharacterCatalog>("character catalogue", kMaxFileBytes,
                                          "using the built-in characters",
                                          SettingsFile<CharacterCatalog>::Severity::Error);
}
}  // namespace

// Uses a SettingsFile of its own, so the catalogue behind Get is not disturbed. out is assigned
// whether or not the file passed; the result tells the caller which set it got.
bool CharacterCatalog::Load(const std::string& path, CharacterCatalog& out) {
    SettingsFile<CharacterCatalog> file = MakeCharacterFile();
    const bool ok = file.Load(path);
    out = file.Get();
    return ok;
}

// These entries bypass Parse, so its rules have to be kept by hand: five entries, nicknames of 1
// to 24 characters, and 0 < base <= max <= 10000. The first entry repeats the default
// accelerations and look of the structs.
CharacterCatalog CharacterCatalog::BuiltIn() {
    auto look = [](uint32_t skin, uint32_t hair, uint32_t shirt, uint32_t trim, Headwear hw, uint32_t hwc) {
        return CharacterLook{Color::RGB(skin), Color::RGB(hair), Color::RGB(shirt), Color::RGB(trim), hw,
                             Color::RGB(hwc)};
    };
    CharacterCatalog c;
    c.characters = {
        {"Nora", 600, 1000, look(0xF2C9A0, 0x5A3521, 0xE4572E, 0xFFD166, Headwear::Cap, 0x1F7A8C)},
        {"Vlad", 640, 1100, look(0xE0AC7E, 0x1E1E24, 0x3D7BFD, 0xF4F1E8, Headwear::Helmet, 0xD7263D)},
        {"Ilinca", 680, 1200, look(0xF6D5B8, 0xC96A2B, 0x2BA84A, 0xF4F1E8, Headwear::Beanie, 0x7B4FD6)},
        {"Bogdan", 720, 1300, look(0xC68B59, 0x2B1B12, 0xFDB833, 0x3A2E39, Headwear::Cowboy, 0x8C5A2B)},
        {"Mara", 760, 1400, look(0x8D5B3E, 0x111111, 0xE8457F, 0x1FBF8F, Headwear::None, 0x111111)},
    };
    return c;
}

const CharacterCatalog& CharacterCatalog::Get() {
    static SettingsFile<CharacterCatalog> file = MakeCharacterFile();
    return file.Get();
}

// ---- drawing ---------------------------------------------------------------------------------
namespace {

// Scales the colour and keeps its alpha. There is no clamp, so k must stay at or below 1; the
// factors used below run from 0.65 to 0.95.
Color Shade(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

// Body: 100 x 120 pixels, the hip at (40, 104), facing right.
constexpr int kBodyW = 100, kBodyH = 120;
constexpr Vector2 kHipPx{40, 104};
// Head: 80 x 80 pixels, centred at (40, 44), radius 26 (= kHeadRadius at 200 pixels a unit).
constexpr int kHeadW = 80, kHeadH = 80;
// Both the drawing and the sprite's pivot use this point, which keeps the face on the collider. It
// sits 4 pixels below the middle of the bitmap to leave room for hats: the cowboy crown starts 40
// pixels above it, at y = 4.
constexpr Vector2 kHeadPx{40, 44};

}  // namespace

// Later shapes cover earlier ones, so the order is part of the picture: legs, torso, neck, then
// the arm across the chest. Joints close because neighbouring strokes share an end point, such as
// the knee at (80, 98) and the elbow at (66, 72).
Bitmap DrawDriverBody(const CharacterLook& look) {
    Bitmap img(kBodyW, kBodyH);
    const Color pants = Color::RGB(0x34495E);
    // Legs: the thigh runs forward along the seat, the shin drops to the pedals.
    art::DrawLine(img, {38, 100}, {80, 98}, 17, Shade(pants, 0.9f));
    art::DrawLine(img, {80, 98}, {88, 118}, 14, Shade(pants, 0.8f));
    // Torso, leaning back a little.
    std::vector<Vector2> torso = {{26, 108}, {22, 56}, {32, 38}, {54, 36}, {62, 58}, {58, 108}};
    art::FillPolygon(img, torso, Paint::Linear({20, 0}, {64, 0}, Shade(look.shirt, 0.78f), look.shirt));
    art::DrawLine(img, {33, 40}, {54, 38}, 5, look.trim);
    art::DrawLine(img, {57, 60}, {55, 104}, 4, Color(look.trim.r, look.trim.g, look.trim.b, 0.8f));
    // Neck.
    art::FillRoundedRect(img, {38, 22, 13, 20}, 5, Shade(look.skin, 0.85f));
    // Arm reaching for the wheel: sleeve, forearm, hand.
    art::DrawLine(img, {46, 48}, {66, 72}, 13, Shade(look.shirt, 0.9f));
    art::DrawLine(img, {66, 72}, {88, 58}, 10, look.skin);
    art::FillCircle(img, {89, 57}, 7, Shade(look.skin, 0.95f));
    return img;
}

Bitmap DrawDriverHead(const CharacterLook& look) {
    Bitmap img(kHeadW, kHeadH);
    const Vector2 c = kHeadPx;
    const float r = 26;
    const Color ink = Color::RGB(0x1B1E25);
    if (look.headwear == Headwear::Helmet) {
        art::FillCircle(
            img, c + Vector2{-2, -2}, r + 5,
            Paint::Linear({0, 10}, {0, 76}, look.headwearColor, Shade(look.headwearColor, 0.65f)));
        art::DrawLine(img, {18, 26}, {44, 10}, 5, Color(1, 1, 1, 0.35f));
        // The open face.
        art::FillEllipse(img, c + Vector2{12, 5}, {17, 19}, look.skin);
        art::FillRoundedRect(img, {46, 28, 30, 9}, 4, Color(0.1f, 0.12f, 0.16f, 0.9f));
    } else {
        // One pixel larger than the face and shifted 4 pixels back, the hair shows as a rim behind
        // the head and vanishes under the face in front: it spans 9 to 63 across, the face 14 to
        // 66.
        art::FillCircle(img, c + Vector2{-4, -2}, r + 1, look.hair);
        art::FillCircle(img, c, r,
                        Paint::Radial(c + Vector2{6, -6}, r * 1.3f, look.skin, Shade(look.skin, 0.82f)));
        art::FillEllipse(img, c + Vector2{-7, 3}, {5, 7}, Shade(look.skin, 0.8f));
    }
    // Eye, brow, nose and a grin, on the forward side.
    art::FillEllipse(img, c + Vector2{14, -4}, {5, 6}, Color::white());
    art::FillCircle(img, c + Vector2{16, -4}, 3, ink);
    art::DrawLine(img, c + Vector2{9, -13}, c + Vector2{19, -12}, 3,
                  look.headwear == Headwear::Helmet ? ink : look.hair);
    art::FillCircle(img, c + Vector2{25, 4}, 5, Shade(look.skin, 0.9f));
    art::DrawLine(img, c + Vector2{11, 14}, c + Vector2{20, 12}, 3, Color::RGB(0x8C2F39));
    // Hats come last because they have to cover the forehead. The helmet case is empty, as its
    // shell had to go down before the face for the skin to read as an opening.
    switch (look.headwear) {
        case Headwear::Cap:
            art::FillEllipse(img, c + Vector2{-2, -16}, {27, 15}, look.headwearColor);
            art::FillPolygon(
                img, {{c.x + 14, c.y - 18}, {c.x + 38, c.y - 14}, {c.x + 36, c.y - 9}, {c.x + 12, c.y - 12}},
                Shade(look.headwearColor, 0.75f));
            break;
        case Headwear::Beanie:
            art::FillEllipse(img, c + Vector2{-2, -18}, {26, 14}, look.headwearColor);
            art::FillRoundedRect(img, {c.x - 28, c.y - 20, 52, 9}, 4, Shade(look.headwearColor, 0.78f));
            art::FillCircle(img, c + Vector2{-2, -34}, 7, Color::RGB(0xF4F1E8));
            break;
        case Headwear::Cowboy:
            art::FillRoundedRect(img, {c.x - 18, c.y - 40, 34, 24}, 8, look.headwearColor);
            art::FillEllipse(img, c + Vector2{0, -17}, {38, 6}, Shade(look.headwearColor, 0.8f));
            art::DrawLine(img, {c.x - 17, c.y - 22}, {c.x + 15, c.y - 22}, 4, Color::RGB(0x3A2E39));
            break;
        case Headwear::None:
            art::FillEllipse(img, c + Vector2{-4, -16}, {25, 12}, look.hair);
            art::FillCircle(img, c + Vector2{-26, -2}, 9, look.hair);
            break;
        case Headwear::Helmet:
            break;
    }
    return img;
}

GameObject* BuildCharacterTemplate(const CharacterDef& def, int index, Transform* parent) {
    const std::string n = std::to_string(index + 1);
    GameObject* go = GameObject::Create("Character" + n, parent);
    // Kept asleep: a template wakes up only as its copy in the car.
    go->SetActive(false);
    go->tag = "Driver";
    go->AddComponent<Character>()->nickname = def.nickname;

    auto* head = go->AddComponent<CircleCollider2D>();
    head->SetRadius(kHeadRadius);
    head->SetOffset(kHeadCentre);

    auto* driver = go->AddComponent<Driver>();
    driver->nickname = def.nickname;
    driver->baseAcceleration = def.baseAcceleration;
    driver->maxAcceleration = def.maxAcceleration;
    driver->headCollider2D = head;

    // The drawing lambdas capture this local by value. They own their copy of the look and can run
    // after def is gone.
    const CharacterLook look = def.look;
    GameObject* body = GameObject::Create("DriverBody", go->transform());
    // Pixel rows count downward but the pivot counts upward, hence the 1 - y: the hip at (40, 104)
    // gives a pivot of (0.4, 0.133).
    auto* bodySprite = body->AddComponent<SpriteRenderer>(ArtSprite(
        "driver.body." + n, [look] { return DrawDriverBody(look); },
        {kHipPx.x / kBodyW, 1.0f - kHipPx.y / kBodyH}, kPixelsPerUnit));
    bodySprite->sortingOrder = kBodyOrder;

    GameObject* headArt = GameObject::Create("DriverHead", go->transform());
    headArt->transform()->localPosition = kHeadCentre;
    auto* headSprite = headArt->AddComponent<SpriteRenderer>(ArtSprite(
        "driver.head." + n, [look] { return DrawDriverHead(look); },
        {kHeadPx.x / kHeadW, 1.0f - kHeadPx.y / kHeadH}, kPixelsPerUnit));
    headSprite->sortingOrder = kHeadOrder;
    return go;
}

// Position i in the result holds the template named Character(i + 1), so it is indexed by
// character number - 1, like the catalogue.
std::vector<Ref<GameObject>> BuildCharacterTemplates(Transform* parent, const CharacterCatalog& catalog) {
    std::vector<Ref<GameObject>> out;
    for (size_t i = 0; i < catalog.characters.size(); ++i)
        out.emplace_back(BuildCharacterTemplate(catalog.characters[i], static_cast<int>(i), parent));
    return out;
}

}  // namespace rov
