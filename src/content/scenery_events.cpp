// The roadside events' templates: the grazing cow, the bench whose sitter loses his hat, the
// camel, the snowman and the alien under its saucer, each with its sensor and its animation.
#include "content/scenery.h"

#include "content/scenery_parts.h"
#include "platform/physics/physics.h"
#include "platform/render/sprite_renderer.h"
#include "track/roadside_events.h"

namespace rov::content {

using namespace scenery_parts;

// The cow has two looks on one spot, calm and startled, and the hit clip swaps them at time 0. The
// event component gets both sprite renderers, so the looks are made before it is filled in.
GameObject* BuildCowEvent(Transform* parent) {
    using namespace scenery_art;
    GameObject* root = SwitchedOff("Cow", parent);
    Sensor(root, {3, 8}, {0, 3});
    GameObject* calm = Child(root->transform(), "CowInit", {0, kBackPropLift},
                             Art("cow", [] { return Cow(false); }), kOrderEventBack);
    GameObject* startled = Child(root->transform(), "CowFinal", {0, kBackPropLift},
                                 Art("cow_startled", [] { return Cow(true); }), kOrderEventBack);
    startled->SetActive(false);
    // Both looks need the same scale: the clip never scales the startled cow, so a difference
    // would show as a jump in size at the swap.
    for (GameObject* look : {calm, startled}) look->transform()->localScale = {kCowScale, kCowScale, 1};
    auto* anim = root->AddComponent<Animator>();
    AnimationClip hit;
    // Tracks name their object, so these strings must match the names given to Child. Position
    // keys replace the child's own offset, hence kBackPropLift in each. The cow hops 1.2 up at
    // 0.25 s, lands at 0.5 s, hops 0.4 more and rests 0.7 to the right at 0.85 s.
    hit.Active("CowInit", {{0.0f, false}})
        .Active("CowFinal", {{0.0f, true}})
        .Position("CowFinal",
                  {{0.0f, {0, kBackPropLift}},
                   {0.25f, {0.3f, kBackPropLift + 1.2f}},
                   {0.5f, {0.5f, kBackPropLift}},
                   {0.7f, {0.6f, kBackPropLift + 0.4f}},
                   {0.85f, {0.7f, kBackPropLift}}},
                  true)
        .Rotation("CowFinal", {{0.0f, 0.0f}, {0.25f, -12.0f}, {0.5f, 6.0f}, {0.85f, 0.0f}}, true);
    hit.FitLength();
    anim->AddState("ObjectHit", hit);
    auto* ev = root->AddComponent<RandomFunnySpawn>();
    ev->animator = anim;
    ev->spriteRendererInit = calm->GetComponent<SpriteRenderer>();
    ev->spriteRendererFinal = startled->GetComponent<SpriteRenderer>();
    return root;
}

// The bench needs no animator: its moving part is the hat, a physics body handed to the event
// component.
GameObject* BuildBenchEvent(Transform* parent) {
    using namespace scenery_art;
    GameObject* root = SwitchedOff("Bench", parent);
    Sensor(root, {3, 8}, {0, 3});
    GameObject* seat = Child(root->transform(), "Seat", {0, kBackPropLift},
                             Art("bench", [] { return BenchWithSitter(); }), kOrderEventBack);
    seat->transform()->localScale = {kBenchScale, kBenchScale, 1};
    // On the sitter's head, whose top is drawn 174 px above the bench's foot.
    const float px = kBenchScale / kSceneryPixelsPerUnit;
    // px is one drawn pixel in world units at the bench's scale. The hat's pivot sits at 168 px, 6
    // px below the top of the head, so the hat overlaps it. The hat is a child of the root, not of
    // the seat, so it needs the bench's scale set again.
    GameObject* hat = Child(root->transform(), "Hat", {4 * px, kBackPropLift + 168 * px},
                            Art("hat", [] { return Hat(); }, {0.5f, 0.2f}), kOrderFlyingPart);
    hat->transform()->localScale = {kBenchScale, kBenchScale, 1};
    auto* rb = hat->AddComponent<Rigidbody2D>();
    // A kinematic body ignores gravity, so the hat stays on the head until it is made dynamic.
    rb->SetIsKinematic(true);
    auto* box = hat->AddComponent<BoxCollider2D>();
    box->SetSize({1.0f, 0.5f});
    box->SetOffset({0, 0.2f});
    rb->SetMass(0.6f);
    auto* ev = root->AddComponent<RandomFunnyBench>();
    ev->hat = rb;
    return root;
}

GameObject* BuildCamelEvent(Transform* parent) {
    using namespace scenery_art;
    GameObject* root = SwitchedOff("Camel", parent);
    Sensor(root, {3, 8}, {0, 3});
    // The dust is a sibling of the body, so it stays at the starting point while the camel leaves.
    GameObject* dust = Child(root->transform(), "Dust", {-1.2f, kBackPropLift},
                             Art("dust", [] { return Dust(); }), kOrderEventBack + 1);
    dust->SetActive(false);
    GameObject* body = Child(root->transform(), "Body", {0, kBackPropLift},
                             Art("camel", [] { return Camel(); }), kOrderEventBack);
    body->transform()->localScale = {kCamelScale, kCamelScale, 1};
    auto* anim = root->AddComponent<Animator>();
    // Startled: it rears, then trots off into the distance (up the picture and smaller).
    const float y = kBackPropLift;
    AnimationClip awake;
    // The shrink starts at 0.6 s together with the trot, so the camel rears at full size; by 2.4 s
    // its scale has gone from 0.9 to 0.495.
    awake.Rotation("Body", {{0.0f, 0.0f}, {0.25f, 14.0f}, {0.55f, -4.0f}, {0.75f, 0.0f}}, true)
        .Position("Body",
                  {{0.0f, {0, y}}, {0.25f, {-0.2f, y + 0.5f}}, {0.6f, {0.4f, y}}, {2.4f, {3.5f, y + 1.6f}}},
                  true)
        .Scale("Body",
               {{0.6f, {kCamelScale, kCamelScale}}, {2.4f, {0.55f * kCamelScale, 0.55f * kCamelScale}}}, true)
        .Active("Dust", {{0.0f, true}, {1.4f, false}})
        .Scale("Dust", {{0.0f, {0.4f, 0.4f}}, {1.4f, {1.7f, 1.3f}}}, true);
    awake.FitLength();
    anim->AddState("Awake", awake);
    root->AddComponent<RandomCamelEvent>()->animator = anim;
    return root;
}

GameObject* BuildSnowmanEvent(Transform* parent) {
    using namespace scenery_art;
    GameObject* root = SwitchedOff("Snowman", parent);
    // Set off a little before the car reaches it, so the parts are loose when they are hit.
    Sensor(root, {3.5f, 7}, {-1.5f, 3});
    struct PartDef {
        const char* name;
        Vector2 at, pivot;
        float radius, mass;
    };
    const float ppu = kSceneryPixelsPerUnit;
    // The position is also the centre of the ball's collider, so each pivot has to lie on the
    // ball's centre, not the picture's; hence the head's 25/82. The middle ball stands both radii
    // above the base, less 0.12 so that they overlap.
    const PartDef parts[] = {
        {"Base", {0, 0.6f}, {0.5f, 0.5f}, 43 / ppu, 0.8f},
        {"Middle", {0, 0.6f + 43 / ppu + 32 / ppu - 0.12f}, {0.5f, 0.5f}, 32 / ppu, 0.5f},
        {"Head", {0, 0.6f + 86 / ppu + 56 / ppu - 0.26f}, {0.5f, 25.0f / 82.0f}, 24 / ppu, 0.3f},
    };
    auto* ev = root->AddComponent<RandomSnowman>();
    for (int i = 0; i < 3; ++i) {
        const PartDef& d = parts[i];
        // The index in the name gives each ball its own cached sprite, and the rising order draws
        // a higher ball over the one below.
        GameObject* go =
            Child(root->transform(), d.name, d.at,
                  Art(
                      std::string("snowman") + std::to_string(i), [i] { return SnowBall(i); }, d.pivot),
                  kOrderSceneryFront + i);
        auto* rb = go->AddComponent<Rigidbody2D>();
        rb->SetIsKinematic(true);
        auto* c = go->AddComponent<CircleCollider2D>();
        c->SetRadius(d.radius);
        rb->SetMass(d.mass);
        // Both lists are filled in the same pass, so an index means the same ball in each: 0 base,
        // 1 middle, 2 head.
        ev->rigidbody2Ds.push_back(rb);
        ev->colliders.push_back(c);
    }
    return root;
}

GameObject* BuildAlienEvent(Transform* parent) {
    using namespace scenery_art;
    GameObject* root = SwitchedOff("Alien", parent);
    Sensor(root, {3, 8}, {0, 3});
    const float y = kBackPropLift, ufoY = y + 4.6f;
    Child(root->transform(), "Ufo", {0, ufoY}, Art("saucer", [] { return Saucer(); }, {0.5f, 0.5f}),
          kOrderEventBack);
    Child(root->transform(), "Figure", {0, y}, Art("alien", [] { return Alien(); }), kOrderEventBack);
    GameObject* beam =
        Child(root->transform(), "Beam", {0, y}, Art("beam", [] { return Beam(); }), kOrderEventBack + 1);
    beam->SetActive(false);
    auto* anim = root->AddComponent<Animator>();
    // Caught looking: beamed up, and the saucer makes off.
    AnimationClip awake;
    // The figure nears the saucer at 1.1 s and is switched off at 1.15 s, before the saucer starts
    // to move at 1.2 s; shifting one of these times means shifting the others.
    awake.Active("Beam", {{0.0f, true}, {1.3f, false}})
        .Position("Figure", {{0.0f, {0, y}}, {1.1f, {0, ufoY - 0.6f}}}, true)
        .Scale("Figure", {{0.0f, {1, 1}}, {1.1f, {0.3f, 0.3f}}}, true)
        .Active("Figure", {{0.0f, true}, {1.15f, false}})
        .Position("Ufo", {{1.2f, {0, ufoY}}, {1.5f, {-0.6f, ufoY + 0.5f}}, {2.6f, {14, ufoY + 6}}}, true);
    awake.FitLength();
    anim->AddState("Awake", awake);
    root->AddComponent<RandomAlienEvent>()->animator = anim;
    return root;
}

}  // namespace rov::content
