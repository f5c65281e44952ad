// The carrier table: which carrier a level file may name, what each one builds (a prop with its
// looks, or a roadside event), and the props around each level's start.
#include "content/scenery.h"

#include <functional>

#include "content/pickups.h"
#include "content/scenery_parts.h"
#include "look/hud_art.h"
#include "platform/physics/physics.h"
#include "platform/render/sprite_renderer.h"
#include "track/roadside_events.h"
#include "track/scenery_carrier.h"

namespace rov::content {

namespace scenery_parts {

// Turns a carrier name from a level file into a newly built object under a parent, and sets out
// fixed props at the start of levels 1 to 5. BuildCarrier tries the pickup names first and then
// the rows of Defs, whose builders go through PropCarrier or EventCarrier; both put a
// SceneryCarrier on a switched-off root. Every prop picture is requested through Art under a
// "scenery/" key. The carriers and the start props share those keys, so one key must stand for the
// same drawing and colours wherever it is used.
SpriteRef Art(const std::string& name, const Make& make, Vector2 pivot) {
    return ArtSprite("scenery/" + name, make, pivot, kSceneryPixelsPerUnit);
}

// Keys are the name followed by the index, so ("tree", 3) asks for tree0, tree1 and tree2, and the
// index is also the variant handed to the drawing function.
std::vector<SpriteRef> Looks(const std::string& name, int count, const std::function<Bitmap(int)>& make) {
    std::vector<SpriteRef> out;
    // The clamp matters because a negative count cast to size_t would become an enormous
    // reservation; with it, such a count gives an empty list.
    out.reserve(static_cast<size_t>(std::max(count, 0)));
    // The maker captures the function and the index by value, so it does not depend on this loop
    // or on the caller's argument still being alive.
    for (int i = 0; i < count; ++i)
        out.push_back(Art(name + std::to_string(i), [make, i] { return make(i); }));
    return out;
}

// The position is local to the parent, at depth 0. The sprite may be null, and the renderer is
// added all the same, so callers can fetch it from the returned object.
GameObject* Child(Transform* parent, const std::string& name, Vector2 at, SpriteRef sprite, int order) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->localPosition = {at.x, at.y, 0};
    auto* sr = go->AddComponent<SpriteRenderer>(std::move(sprite));
    sr->sortingOrder = order;
    return go;
}

// Switching off happens before the caller adds any child or component, so a template is inactive
// for the whole of its assembly.
GameObject* SwitchedOff(const std::string& name, Transform* parent) {
    GameObject* go = GameObject::Create(name, parent);
    go->SetActive(false);
    return go;
}

void Sensor(GameObject* go, Vector2 size, Vector2 offset) {
    auto* box = go->AddComponent<BoxCollider2D>();
    box->SetSize(size);
    box->SetOffset(offset);
    box->SetIsTrigger(true);
}

}  // namespace scenery_parts

using namespace scenery_parts;

namespace {

// The root stays at the parent's origin and carries the settings, while the picture sits on a
// child raised by kBackPropLift. The child starts with the first look, or with no sprite when the
// list is empty.
GameObject* PropCarrier(const std::string& name, Transform* parent, std::vector<SpriteRef> looks,
                        float minScale, float maxScale) {
    GameObject* root = SwitchedOff(name, parent);
    GameObject* prop = Child(root->transform(), "Prop", {0, kBackPropLift},
                             looks.empty() ? nullptr : looks.front(), kOrderSceneryBack);
    auto* carrier = root->AddComponent<SceneryCarrier>();
    carrier->prop = prop->GetComponent<SpriteRenderer>();
    // The list may be moved only here, after the child above has taken its copy of the first look.
    carrier->looks = std::move(looks);
    carrier->minScale = minScale;
    carrier->maxScale = maxScale;
    return root;
}

// Leaves two siblings under the parent: the event's own template and the carrier root that points
// to it. The template is not a child of the root, so moving or removing one does not carry the
// other along.
GameObject* EventCarrier(const std::string& name, Transform* parent, GameObject* (*build)(Transform*)) {
    GameObject* tmpl = build(parent);
    GameObject* root = SwitchedOff(name, parent);
    auto* carrier = root->AddComponent<SceneryCarrier>();
    carrier->eventTemplate = tmpl;
    carrier->mirror = false;
    return root;
}

// The name is the lookup key, and each builder repeats it as the name of the object it creates, so
// a renamed row needs both changed.
struct CarrierDef {
    const char* name;
    std::function<GameObject*(Transform*)> build;
};

// The table is filled on the first call and kept. It holds only builders, so no picture is
// requested and no object made until a carrier is asked for by name.
const std::vector<CarrierDef>& Defs() {
    using namespace scenery_art;
    static const std::vector<CarrierDef> defs = {
        {"TreeParent",
         [](Transform* p) { return PropCarrier("TreeParent", p, Looks("tree", 3, Tree), 0.85f, 1.15f); }},
        {"BushParent",
         [](Transform* p) { return PropCarrier("BushParent", p, Looks("bush", 3, Bush), 0.8f, 1.2f); }},
        {"FenceParent",
         [](Transform* p) {
             // A single look goes straight through Art, so its key is plain "fence" with no index,
             // the same key level 1 uses at its start.
             return PropCarrier("FenceParent", p, {Art("fence", [] { return Fence(); })}, 1.0f, 1.0f);
         }},
        {"RockParent",
         [](Transform* p) {
             return PropCarrier(
                 "RockParent", p,
                 Looks("rock", 2,
                       [](int i) { return Rock(i, Color::RGB(0xB4B8BF), Color::RGB(0x5F646E), false); }),
                 0.8f, 1.3f);
         }},
        {"CactusParent",
         [](Transform* p) { return PropCarrier("CactusParent", p, Looks("cactus", 3, Cactus), 0.8f, 1.2f); }},
        {"DesertRockParent",
         [](Transform* p) {
             // AddStartScenery requests desertrock1 with these same two colours. Change both
             // places together, or the picture would depend on which request came first.
             return PropCarrier(
                 "DesertRockParent", p,
                 Looks("desertrock", 2,
                       [](int i) { return Rock(i, Color::RGB(0xE3A868), Color::RGB(0x9A5A2A), false); }),
                 0.9f, 1.6f);
         }},
        {"DryBushParent",
         [](Transform* p) {
             return PropCarrier("DryBushParent", p, Looks("drybush", 2, DryBush), 0.8f, 1.2f);
         }},
        {"SnowPineParent",
         [](Transform* p) {
             // The snowy and the bare pine come from one drawing function, so their key prefixes
             // must differ to keep the two cached pictures apart.
             return PropCarrier("SnowPineParent", p,
                                Looks("snowpine", 3, [](int i) { return Pine(i, true); }), 0.8f, 1.2f);
         }},
        {"IceRockParent",
         [](Transform* p) {
             return PropCarrier(
                 "IceRockParent", p,
                 Looks("icerock", 2,
                       [](int i) { return Rock(i, Color::RGB(0xA9B7C6), Color::RGB(0x55647A), true); }),
                 0.9f, 1.4f);
         }},
        {"PineParent",
         [](Transform* p) {
             return PropCarrier("PineParent", p, Looks("pine", 3, [](int i) { return Pine(i, false); }), 0.8f,
                                1.25f);
         }},
        {"BoulderParent",
         [](Transform* p) {
             return PropCarrier(
                 "BoulderParent", p,
                 Looks("boulder", 2,
                       [](int i) { return Rock(i, Color::RGB(0xA39E96), Color::RGB(0x55504A), false); }),
                 1.1f, 1.8f);
         }},
        {"MoonRockParent",
         [](Transform* p) {
             return PropCarrier("MoonRockParent", p, Looks("moonrock", 2, MoonRock), 0.8f, 1.6f);
         }},
        {"FlagParent",
         [](Transform* p) {
             return PropCarrier("FlagParent", p, {Art("flag", [] { return Flag(); })}, 1.0f, 1.0f);
         }},
        {"DishParent",
         [](Transform* p) {
             return PropCarrier("DishParent", p, {Art("dish", [] { return Dish(); })}, 0.9f, 1.1f);
         }},
        {"CowEvent", [](Transform* p) { return EventCarrier("CowEvent", p, BuildCowEvent); }},
        {"BenchEvent", [](Transform* p) { return EventCarrier("BenchEvent", p, BuildBenchEvent); }},
        {"CamelEvent", [](Transform* p) { return EventCarrier("CamelEvent", p, BuildCamelEvent); }},
        {"SnowmanEvent", [](Transform* p) { return EventCarrier("SnowmanEvent", p, BuildSnowmanEvent); }},
        {"AlienEvent", [](Transform* p) { return EventCarrier("AlienEvent", p, BuildAlienEvent); }},
    };
    return defs;
}

}  // namespace

// Copied from the table once, in table order. The pickup carriers are not in it.
const std::vector<std::string>& SceneryCarrierNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& d : Defs()) out.emplace_back(d.name);
        return out;
    }();
    return names;
}

// An exact, case-sensitive search of the table. "CoinParent" gives false here although
// BuildCarrier accepts it.
bool IsSceneryCarrier(const std::string& name) {
    for (const auto& d : Defs())
        if (name == d.name) return true;
    return false;
}

// The length test keeps size() - 5 from wrapping round and rejects a bare "Event". "CowEvent" has
// 8 letters, so the comparison starts at 3 and matches; the table check then rejects invented
// names. A new event row must end in "Event" to be recognised.
bool IsEventCarrier(const std::string& name) {
    return name.size() > 5 && name.compare(name.size() - 5, 5, "Event") == 0 && IsSceneryCarrier(name);
}

CarrierCatalog LevelCarriers() {
    return {BuildCarrier, IsSceneryCarrier};
}

// The pickup names are compared first, so a table row with one of those names would never be
// reached. Nothing is remembered between calls: asking twice for a scenery carrier builds two.
GameObject* BuildCarrier(const std::string& name, Transform* parent) {
    if (name == "CoinParent") return BuildCoinCarrier(parent);
    if (name == "FuelParent") return BuildFuelCarrier(parent);
    if (name == "BoostParent") return BuildBoostCarrier(parent);
    if (name == "GodModeParent") return BuildGodModeCarrier(parent);
    if (name == "GemParent") return BuildGemCarrier(parent);
    for (const auto& d : Defs())
        if (name == d.name) return d.build(parent);
    return nullptr;
}

// Unlike the carrier templates, these props are not switched off. A level outside 1 to 5 gets an
// empty list and adds nothing.
void AddStartScenery(int levelID, Transform* parent, float groundY) {
    using namespace scenery_art;
    struct Prop {
        float x;
        SpriteRef sprite;
        float scale;
        bool flip;
    };
    // Requests one numbered rock instead of a whole set. The colours and the snow flag are not
    // part of the key, so they must agree with the matching row in Defs.
    auto rock = [](const char* name, int i, Color light, Color dark, bool snow) {
        return Art(name + std::to_string(i), [=] { return Rock(i, light, dark, snow); });
    };
    std::vector<Prop> props;
    switch (levelID) {
        case 1:
            // Each Looks call asks for the full set and keeps one entry, so the index must stay
            // below the count passed, here 0 to 2 for 3.
            props = {{-15, Looks("tree", 3, Tree)[0], 1.1f, false},
                     {-9, Looks("bush", 3, Bush)[1], 1.0f, false},
                     {-5, Art("fence", [] { return Fence(); }), 1.0f, false},
                     {13, Looks("tree", 3, Tree)[2], 0.95f, true},
                     {19, Looks("bush", 3, Bush)[0], 1.1f, true},
                     {24, Looks("tree", 3, Tree)[1], 1.0f, false}};
            break;
        case 2:
            props = {
                {-14, Looks("cactus", 3, Cactus)[0], 1.1f, false},
                {-8, rock("desertrock", 1, Color::RGB(0xE3A868), Color::RGB(0x9A5A2A), false), 1.2f, false},
                {11, Looks("drybush", 2, DryBush)[1], 1.0f, false},
                {20, Looks("cactus", 3, Cactus)[2], 0.9f, true}};
            break;
        case 3:
            props = {{-15, Looks("snowpine", 3, [](int i) { return Pine(i, true); })[0], 1.1f, false},
                     {-10, Looks("snowpine", 3, [](int i) { return Pine(i, true); })[1], 0.85f, true},
                     {12, rock("icerock", 0, Color::RGB(0xA9B7C6), Color::RGB(0x55647A), true), 1.2f, false},
                     {21, Looks("snowpine", 3, [](int i) { return Pine(i, true); })[2], 1.0f, false}};
            break;
        case 4:
            props = {{-14, Looks("pine", 3, [](int i) { return Pine(i, false); })[0], 1.1f, false},
                     {-7, rock("boulder", 1, Color::RGB(0xA39E96), Color::RGB(0x55504A), false), 1.4f, false},
                     {14, Looks("pine", 3, [](int i) { return Pine(i, false); })[2], 1.0f, true},
                     {20, Looks("bush", 3, Bush)[2], 1.0f, false}};
            break;
        case 5:
            props = {{-13, Looks("moonrock", 2, MoonRock)[1], 1.3f, false},
                     {-5, Art("flag", [] { return Flag(); }), 1.0f, false},
                     {15, Art("dish", [] { return Dish(); }), 1.0f, false},
                     {23, Looks("moonrock", 2, MoonRock)[0], 1.0f, true}};
            break;
        default:
            break;
    }
    for (size_t i = 0; i < props.size(); ++i) {
        const Prop& p = props[i];
        // With groundY at 2 the foot is placed at 2.25. Names run StartProp0, StartProp1 and so on
        // in list order.
        GameObject* go = Child(parent, "StartProp" + std::to_string(i), {p.x, groundY + kBackPropLift},
                               p.sprite, kOrderSceneryBack);
        go->transform()->localScale = {p.scale, p.scale, 1};
        // Child always adds a renderer, so this lookup finds one even when the sprite is null.
        go->GetComponent<SpriteRenderer>()->flipX = p.flip;
    }
}

}  // namespace rov::content
