/*
 * Draws the pickup pictures and assembles the carriers that placement copies. Each builder makes a
 * switched-off root, hands its sprite to MakePickup for the child with picture, trigger, animator
 * and pickup behaviour, and then records that behaviour on the root's ObjectParentPrefabMaster.
 * The drawing functions work in fractions of the bitmap size and paint back to front, so the order
 * of their calls decides what stays visible. The two clips are a pair: the awake clip undoes the
 * scale, turn and hidden state that the collect clip leaves behind.
 */
#include "content/pickups.h"

#include "content/feedback.h"

#include <cmath>
#include <string>

#include "look/hud_art.h"
#include "look/palette.h"
#include "platform/physics/physics.h"
#include "platform/render/sprite_renderer.h"
#include "track/pickups.h"
#include "track/placement.h"

namespace rov::content {

namespace pickup_art {
namespace {

Vector2 Mid(int size) {
    return {size / 2.0f, size / 2.0f};
}

// Seven-segment digits in a box of w x h pixels at (x, y): good enough at pickup size and
// needs no font.
void Digit(Bitmap& img, int d, float x, float y, float w, float h, float t, const Paint& p) {
    static constexpr unsigned char kSeg[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    // The remainder keeps the index inside the ten-entry table for any d that is not negative.
    const unsigned char s = kSeg[d % 10];
    // Corners of the two stacked squares, with y growing downwards: a and b on top, c and e in the
    // middle, f and g at the bottom. Each bit tested below switches one stroke between two of
    // them.
    const Vector2 a{x, y}, b{x + w, y}, c{x, y + h / 2}, e{x + w, y + h / 2}, f{x, y + h}, g{x + w, y + h};
    if (s & 0x01) art::DrawLine(img, a, b, t, p);
    if (s & 0x02) art::DrawLine(img, b, e, t, p);
    if (s & 0x04) art::DrawLine(img, e, g, t, p);
    if (s & 0x08) art::DrawLine(img, f, g, t, p);
    if (s & 0x10) art::DrawLine(img, c, f, t, p);
    if (s & 0x20) art::DrawLine(img, a, c, t, p);
    if (s & 0x40) art::DrawLine(img, c, e, t, p);
}

// Centres the digits as a row around the given point. For 250 at height 10, digits are 5 wide with
// gaps of 2.2, so the row is 19.4 wide and starts 9.7 left of the centre. The stroke has a floor
// of 1.5 pixels to stay visible at small sizes. The value must not be negative, since a minus sign
// would be treated as a digit.
void Number(Bitmap& img, int value, Vector2 centre, float height, const Paint& p) {
    const std::string digits = std::to_string(value);
    const float w = height * 0.5f, gap = height * 0.22f, t = std::max(1.5f, height * 0.16f);
    const float total = digits.size() * w + (digits.size() - 1) * gap;
    float x = centre.x - total / 2;
    for (char ch : digits) {
        Digit(img, ch - '0', x, centre.y - height / 2, w, height, t, p);
        x += w + gap;
    }
}

// Ten corners 36 degrees apart alternate between the full radius and 0.45 of it. The start at -90
// degrees puts a tip at the top, because y grows downwards.
void Star(Bitmap& img, Vector2 c, float r, const Paint& p) {
    std::vector<Vector2> pts;
    for (int i = 0; i < 10; ++i) {
        const float a = -90.0f + i * 36.0f;
        const float rr = i % 2 ? r * 0.45f : r;
        pts.push_back(
            {c.x + rr * std::cos(a * 3.14159265f / 180), c.y + rr * std::sin(a * 3.14159265f / 180)});
    }
    art::FillPolygon(img, pts, p);
}

}  // namespace

Bitmap CoinFace(int size, int value) {
    Color light = Color::RGB(0xE8A36A), dark = Color::RGB(0x8C4A1E);  // bronze
    if (value == 100) light = Color::RGB(0xF2F4F7), dark = Color::RGB(0x8A94A3);
    if (value == 250 || value == 1000) light = Color::RGB(0xFFE066), dark = Color::RGB(0xC98A06);
    // Normalised before anything is drawn, so colour and number agree: 75 gives a bronze coin that
    // reads 50.
    if (value != 100 && value != 250 && value != 1000) value = 50;
    Bitmap img(size, size);
    const Vector2 c = Mid(size);
    // Slightly less than half the size, which leaves a margin for the edge: at 128 pixels the
    // radius is 58.88 and about 5 pixels stay free.
    const float r = size * 0.46f;
    art::FillCircle(img, c, r, Paint::Radial({c.x - r * 0.3f, c.y - r * 0.3f}, r * 1.6f, light, dark));
    art::FillRing(img, c, r * 0.78f, r * 0.86f, dark);
    // Covers the middle of the first disc, leaving that disc visible only as the outer rim beyond
    // the dark ring.
    art::FillCircle(img, c, r * 0.78f, Paint::Linear({0, c.y - r}, {0, c.y + r}, light, dark));
    if (value == 1000)
        for (int i = 0; i < 8; ++i) {
            // Eight stars 45 degrees apart, at 0.82 of the radius: the middle of the dark ring,
            // which runs from 0.78 to 0.86.
            const float a = i * 45.0f * 3.14159265f / 180;
            Star(img, {c.x + r * 0.82f * std::cos(a), c.y + r * 0.82f * std::sin(a)}, r * 0.09f,
                 Color::RGB(0xFFFFFF));
        }
    // Four digits need a smaller height to fit the inner disc. At 128 pixels that disc is about 92
    // wide; 1000 would take about 110 at 0.7 of the radius but takes about 78 at 0.5.
    const float digitsH = value >= 1000 ? r * 0.5f : r * 0.7f;
    // A translucent copy one pixel right and down serves as a shadow, so it has to be drawn before
    // the inked number.
    Number(img, value, {c.x + 1, c.y + 1}, digitsH, Color(0, 0, 0, 0.35f));
    Number(img, value, c, digitsH, look::kArtInk);
    return img;
}

Bitmap FuelCan(int size, bool electric) {
    Bitmap img(size, size);
    const float s = static_cast<float>(size);
    if (electric) {
        const Rect body{s * 0.2f, s * 0.2f, s * 0.6f, s * 0.72f};
        // The terminal reaches down to 0.24 of the size while the body starts at 0.2, so the body,
        // drawn next, hides its lower end and the two look joined.
        art::FillRoundedRect(img, {s * 0.4f, s * 0.1f, s * 0.2f, s * 0.14f}, s * 0.03f, Color::RGB(0x9AA3AE));
        art::FillRoundedRect(
            img, body, s * 0.08f,
            Paint::Linear({body.x, 0}, {body.xMax(), 0}, Color::RGB(0x2EC4F1), Color::RGB(0x1763A6)));
        // The outline follows the fill, which would otherwise cover its inner half.
        art::StrokeRoundedRect(img, body, s * 0.08f, s * 0.035f, look::kArtInk);
        // Lightning bolt.
        art::FillPolygon(img,
                         {{s * 0.55f, s * 0.28f},
                          {s * 0.36f, s * 0.58f},
                          {s * 0.5f, s * 0.58f},
                          {s * 0.44f, s * 0.84f},
                          {s * 0.66f, s * 0.5f},
                          {s * 0.52f, s * 0.5f}},
                         Color::RGB(0xFFE066));
        return img;
    }
    const Rect body{s * 0.18f, s * 0.22f, s * 0.64f, s * 0.7f};
    art::FillRoundedRect(img, {s * 0.24f, s * 0.08f, s * 0.3f, s * 0.1f}, s * 0.04f,
                         look::kArtInk);  // handle
    art::FillRoundedRect(img, {s * 0.62f, s * 0.1f, s * 0.14f, s * 0.16f}, s * 0.03f, Color::RGB(0xE9C46A));
    art::FillRoundedRect(
        img, body, s * 0.07f,
        Paint::Linear({body.x, 0}, {body.xMax(), 0}, Color::RGB(0xF25C54), Color::RGB(0xA4161A)));
    art::StrokeRoundedRect(img, body, s * 0.07f, s * 0.035f, look::kArtInk);
    // The embossed cross of a jerrycan.
    art::DrawLine(img, {s * 0.3f, s * 0.36f}, {s * 0.7f, s * 0.8f}, s * 0.06f, Color(1, 1, 1, 0.35f));
    art::DrawLine(img, {s * 0.7f, s * 0.36f}, {s * 0.3f, s * 0.8f}, s * 0.06f, Color(1, 1, 1, 0.35f));
    return img;
}

Bitmap GemStone(int size) {
    Bitmap img(size, size);
    const float s = static_cast<float>(size);
    const std::vector<Vector2> outline{{s * 0.3f, s * 0.18f},
                                       {s * 0.7f, s * 0.18f},
                                       {s * 0.9f, s * 0.4f},
                                       {s * 0.5f, s * 0.9f},
                                       {s * 0.1f, s * 0.4f}};
    // The gradient runs from the outline's top at 0.18 to its bottom tip at 0.9, so the stone
    // shows the full colour range.
    art::FillPolygon(
        img, outline,
        Paint::Linear({0, s * 0.18f}, {0, s * 0.9f}, Color::RGB(0x7CF2C8), Color::RGB(0x0C8F6A)));
    // A translucent white facet over the gradient, drawn before the outline so that the ink edge
    // stays crisp.
    art::FillPolygon(
        img, {{s * 0.3f, s * 0.18f}, {s * 0.7f, s * 0.18f}, {s * 0.6f, s * 0.4f}, {s * 0.4f, s * 0.4f}},
        Color(1, 1, 1, 0.45f));
    art::StrokePolygon(img, outline, s * 0.035f, look::kArtInk);
    art::DrawLine(img, {s * 0.1f, s * 0.4f}, {s * 0.9f, s * 0.4f}, s * 0.02f, Color(0, 0, 0, 0.3f));
    return img;
}

// The chevron shape is drawn twice with a sideways shift: it spans 0.22 to 0.48 of the width, then
// 0.44 to 0.70. Its outline is concave, as the star's is, so FillPolygon has to cope with more
// than convex shapes.
Bitmap BoostCharge(int size) {
    Bitmap img(size, size);
    const Vector2 c = Mid(size);
    const float r = size * 0.45f, s = static_cast<float>(size);
    art::FillCircle(img, c, r, Paint::Radial(c, r, Color::RGB(0xFFB347), Color::RGB(0xD9480F)));
    art::FillRing(img, c, r * 0.86f, r, look::kArtInk);
    // Two chevrons pointing forward.
    for (float dx : {-0.14f, 0.08f})
        art::FillPolygon(img,
                         {{s * (0.36f + dx), s * 0.28f},
                          {s * (0.52f + dx), s * 0.5f},
                          {s * (0.36f + dx), s * 0.72f},
                          {s * (0.46f + dx), s * 0.72f},
                          {s * (0.62f + dx), s * 0.5f},
                          {s * (0.46f + dx), s * 0.28f}},
                         Color::RGB(0xFFFFFF));
    return img;
}

Bitmap GodOrb(int size) {
    Bitmap img(size, size);
    const Vector2 c = Mid(size);
    const float r = size * 0.46f;
    // The last colour stop has zero alpha, so the glow fades out at its edge instead of ending in
    // a hard rim; the smaller orb and star go on top.
    art::FillCircle(
        img, c, r,
        Paint::Radial(
            c, r,
            {{0, Color(1, 1, 1, 0.9f)}, {0.6f, Color::RGB(0xB388FF)}, {1, Color(0.35f, 0.1f, 0.7f, 0.0f)}}));
    art::FillCircle(img, c, r * 0.55f,
                    Paint::Radial({c.x - r * 0.15f, c.y - r * 0.2f}, r * 0.6f, Color::RGB(0xFFFFFF),
                                  Color::RGB(0x7B2CBF)));
    Star(img, c, r * 0.32f, Color::RGB(0xFFF3B0));
    return img;
}

}  // namespace pickup_art

namespace {

// Together with the scale below this fixes the size in the world: 128 pixels at 128 per unit is
// one unit. Changing just one of them resizes every pickup against its trigger radius.
constexpr int kArtSize = 128;
constexpr float kPixelsPerUnit = 128.0f;  // one world unit across

// Each picture is requested under its own name, such as "pickup/coin250". The pivot is the
// picture's centre, so scaling and turning happen around the middle.
SpriteRef Sprite(const std::string& name, const std::function<Bitmap()>& make) {
    return ArtSprite("pickup/" + name, make, {0.5f, 0.5f}, kPixelsPerUnit);
}

// A carrier root (switched off) with one pickup child carrying sprite, trigger and animator.
template <typename T>
T* MakePickup(GameObject* root, SpriteRef sprite, float radius) {
    // The pickup is a child so that its lift, pop and spin leave the root's own transform, which
    // marks the ground point, untouched.
    GameObject* go = GameObject::Create("Pickup", root->transform());
    go->transform()->localPosition = {0, kPickupLift, 0};
    auto* sr = go->AddComponent<SpriteRenderer>(std::move(sprite));
    sr->sortingOrder = kOrderPickup;
    auto* trigger = go->AddComponent<CircleCollider2D>();
    // The radius is in world units against a picture one unit across: 0.45 stays just inside its
    // half width, 0.55 reaches a little beyond.
    trigger->SetRadius(radius);
    trigger->SetIsTrigger(true);
    auto* anim = go->AddComponent<Animator>();
    anim->AddState("Awake", PickupAwakeClip());
    // One collect clip is registered under four state names, so every kind of pickup carries the
    // same set of states.
    for (const char* s : {"CoinCollect", "BoostCollect", "FuelCollect", "GodCollect"})
        anim->AddState(s, PickupCollectClip());
    auto* p = go->AddComponent<T>();
    // Wired by hand, so the behaviour plays its states on the animator that was just filled.
    p->animator = anim;
    AddPickupPop(root, go, anim);
    return p;
}

// The root is switched off before anything is attached, so a template under construction is
// already inactive.
GameObject* Carrier(const std::string& name, Transform* parent) {
    GameObject* root = GameObject::Create(name, parent);
    root->SetActive(false);
    return root;
}

}  // namespace

// Face i shows kCoinFaceValues[i]; the coin carrier passes this list on, so its order has to stay
// the same. Each lambda captures its value by copy and does not depend on the loop variable.
std::vector<SpriteRef> CoinFaceSprites() {
    std::vector<SpriteRef> out;
    for (int v : kCoinFaceValues)
        out.push_back(Sprite("coin" + std::to_string(v), [v] { return pickup_art::CoinFace(kArtSize, v); }));
    return out;
}

// Pops from 0.6 to 1.1 of full size at 0.12 s and settles at 1 by 0.2 s. The two equal rotation
// keys hold the pickup upright throughout.
AnimationClip PickupAwakeClip() {
    AnimationClip c;
    // Recycled copies come back from the collection spin: stand them upright again.
    c.Active("", {{0.0f, true}})
        .Scale("", {{0.0f, {0.6f, 0.6f}}, {0.12f, {1.1f, 1.1f}}, {0.2f, {1, 1}}}, true)
        .Rotation("", {{0.0f, 0.0f}, {0.2f, 0.0f}});
    c.FitLength();
    return c;
}

// Swells to 1.3 at 0.08 s, then shrinks to nothing by 0.25 s while making a half turn. The pickup
// ends at zero scale, upside down and inactive, so a reused copy needs the awake clip before it
// can be seen again.
AnimationClip PickupCollectClip() {
    AnimationClip c;
    c.Scale("", {{0.0f, {1, 1}}, {0.08f, {1.3f, 1.3f}}, {0.25f, {0.0f, 0.0f}}}, true)
        .Rotation("", {{0.0f, 0.0f}, {0.25f, 180.0f}});
    c.FitLength();
    // Only the animated child is switched off; the carrier root stays active and can re-arm it.
    c.deactivateAtEnd = true;
    return c;
}

GameObject* BuildCoinCarrier(Transform* parent) {
    GameObject* root = Carrier("CoinParent", parent);
    auto faces = CoinFaceSprites();
    // Starts with the 50 face; the full list goes to the root below, and the coin keeps its
    // renderer so that the face can be changed.
    Coin* coin = MakePickup<Coin>(root, faces[0], 0.45f);
    coin->spriteRenderer = coin->GetComponent<SpriteRenderer>();
    auto* m = root->AddComponent<ObjectParentPrefabMaster>();
    m->coin = coin;
    m->coinValues = faces;
    return root;
}

GameObject* BuildFuelCarrier(Transform* parent) {
    GameObject* root = Carrier("FuelParent", parent);
    SpriteRef gas = Sprite("fuel_gas", [] { return pickup_art::FuelCan(kArtSize, false); });
    SpriteRef electric = Sprite("fuel_electric", [] { return pickup_art::FuelCan(kArtSize, true); });
    Fuel* fuel = MakePickup<Fuel>(root, gas, 0.55f);
    fuel->spriteRenderer = fuel->GetComponent<SpriteRenderer>();
    // The order matters: index 0 is the petrol can, which is also the starting picture, and index
    // 1 is the battery.
    fuel->sprites = {gas, electric};
    root->AddComponent<ObjectParentPrefabMaster>()->fuel = fuel;
    return root;
}

GameObject* BuildBoostCarrier(Transform* parent) {
    GameObject* root = Carrier("BoostParent", parent);
    // The boost, like the god orb and the gem, has a single picture, so no renderer or sprite list
    // needs wiring.
    Boost* b =
        MakePickup<Boost>(root, Sprite("boost", [] { return pickup_art::BoostCharge(kArtSize); }), 0.5f);
    root->AddComponent<ObjectParentPrefabMaster>()->boost = b;
    return root;
}

GameObject* BuildGodModeCarrier(Transform* parent) {
    GameObject* root = Carrier("GodModeParent", parent);
    GodMode* g = MakePickup<GodMode>(root, Sprite("god", [] { return pickup_art::GodOrb(kArtSize); }), 0.5f);
    root->AddComponent<ObjectParentPrefabMaster>()->god = g;
    return root;
}

GameObject* BuildGemCarrier(Transform* parent) {
    GameObject* root = Carrier("GemParent", parent);
    Gem* g = MakePickup<Gem>(root, Sprite("gem", [] { return pickup_art::GemStone(kArtSize); }), 0.45f);
    root->AddComponent<ObjectParentPrefabMaster>()->gem = g;
    return root;
}

}  // namespace rov::content
