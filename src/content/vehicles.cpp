/*
 * Turns a catalogue entry into a complete car object, all in code. The shape worked out from the
 * entry feeds the art, the cabin collider and the checkers alike, so what is drawn and what
 * collides share one source. Body and wheels come first, then the joints between them, the
 * checkers, effects and sound, and last the controller, which is handed pointers to parts made
 * before it. The car is left inactive for the caller to copy or switch on.
 */
#include "content/vehicles.h"

#include "content/feedback.h"
#include "driving/engine_voice.h"
#include "garage/vehicle_art.h"

#include <algorithm>
#include <string>

#include "driving/air_time.h"
#include "driving/car_controller.h"
#include "driving/death_ui.h"
#include "driving/driver.h"
#include "driving/engine_sound_controller.h"
#include "platform/physics/physics.h"
#include "platform/render/particle_system.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/trail_renderer.h"
#include "presentation/sound_tables.h"
#include "profile/vehicle.h"

namespace rov::content {
namespace {

// Looping and playing on awake, so activating a copy is enough to light it. At 45 particles a
// second living 0.5 to 0.9 seconds, roughly 22 to 40 are alive at once. Slightly negative gravity
// lets them rise, and the end colour's zero alpha fades them out.
ParticleSystem* MakeFire(GameObject* go) {
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->sortingOrder = kOrderEffects;
    ps->looping = true;
    ps->playOnAwake = true;
    ps->rateOverTime = 45;
    ps->startLifetimeMin = 0.5f;
    ps->startLifetimeMax = 0.9f;
    ps->startSpeedMin = 0.8f;
    ps->startSpeedMax = 1.8f;
    ps->startSizeMin = 0.25f;
    ps->startSizeMax = 0.45f;
    ps->angle = 18;
    ps->radius = 0.15f;
    ps->gravityModifier = -0.08f;
    ps->startColor = Color::RGB(0xFFB030);
    ps->colorOverLifetimeStart = Color::RGB(0xFFE9A0);
    ps->colorOverLifetimeEnd = Color(0.25f, 0.22f, 0.22f, 0.0f);
    ps->sizeOverLifetimeStart = 0.8f;
    ps->sizeOverLifetimeEnd = 1.9f;
    return ps;
}

// Unlike MakeFire this has no steady rate, just one burst of 14, and no play on awake, so an
// active copy shows nothing until something plays it.
ParticleSystem* MakePops(GameObject* go) {
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->sortingOrder = kOrderEffects;
    ps->looping = false;
    ps->playOnAwake = false;
    ps->duration = 0.15f;
    ps->rateOverTime = 0;
    ps->burstCount = 14;
    ps->startLifetimeMin = 0.12f;
    ps->startLifetimeMax = 0.28f;
    ps->startSpeedMin = 2.5f;
    ps->startSpeedMax = 5.0f;
    ps->startSizeMin = 0.12f;
    ps->startSizeMax = 0.26f;
    ps->angle = 22;
    ps->radius = 0.03f;
    ps->startColor = Color::RGB(0xFFD24A);
    ps->colorOverLifetimeStart = Color::RGB(0xFFFFFF);
    ps->colorOverLifetimeEnd = Color(1.0f, 0.35f, 0.1f, 0.0f);
    ps->sizeOverLifetimeStart = 1.0f;
    ps->sizeOverLifetimeEnd = 0.3f;
    return ps;
}

// Creates one wheel as a child of the car with a rigid body of its own. Its local position matters
// twice, since Attach reuses it as the joint's anchor.
GameObject* MakeWheel(const VehicleSpec& model, const char* name, Transform* car, Vector2 local, bool front,
                      const SpriteRef& sprite) {
    GameObject* w = GameObject::Create(name, car);
    w->tag = "Player";
    w->transform()->localPosition = local;
    auto* body = w->AddComponent<Rigidbody2D>();
    body->SetMass(model.wheelMass);
    body->SetAngularDrag(0.05f);
    // Swept against everything, so a boosted car cannot slip a wheel through the ground.
    body->SetCollisionDetectionMode(CollisionDetectionMode2D::Continuous);
    w->AddComponent<CircleCollider2D>()->SetRadius(model.wheelRadius);
    if (front)
        w->AddComponent<WheelFrontCancelAirTime>();
    else
        w->AddComponent<WheelAirTime>();
    auto* sr = w->AddComponent<SpriteRenderer>(sprite);
    sr->sortingOrder = kOrderWheel;
    return w;
}

// Hangs a wheel on the car. The wheel must already have its Rigidbody2D and be a direct child of
// the car, as its local position is taken as an anchor in car coordinates. The motor starts
// switched off at speed 0 with its torque already set, so neither wheel is driven until a motor is
// turned on.
WheelJoint2D* Attach(GameObject* car, GameObject* wheel, const VehicleSpec& model) {
    auto* j = car->AddComponent<WheelJoint2D>();
    j->SetConnectedBody(wheel->GetComponent<Rigidbody2D>());
    j->SetAnchor(wheel->transform()->localPosition);
    j->SetSuspension({CarController::kSpringDamping, model.MIN_SUSPENSION, CarController::kSpringAxis});
    j->SetMotor({0.0f, CarController::kMotorTorque});
    j->SetUseMotor(false);
    return j;
}

// Rotation is in degrees, counter-clockwise: the exhaust's 90 turns its up axis to the car's -x.
GameObject* Child(Transform* parent, const std::string& name, Vector2 local, float rotation = 0.0f) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->localPosition = local;
    go->transform()->localRotation = rotation;
    return go;
}

}  // namespace

GameObject* BuildVehicleTemplate(const VehicleSpec& model, Transform* parent) {
    const VehicleShape shape = ShapeOf(model);
    const VehicleArt art = MakeVehicleArt(model, shape);

    GameObject* car = GameObject::Create("Vehicle" + std::to_string(model.id) + model.name, parent);
    // Built switched off: nothing wakes before every field is in place.
    car->SetActive(false);
    car->tag = "Player";

    auto* rb = car->AddComponent<Rigidbody2D>();
    rb->SetMass(model.mass);
    rb->SetCenterOfMass(model.centerOfMass);
    rb->SetAngularDrag(model.angularDrag);
    auto* box = car->AddComponent<BoxCollider2D>();
    box->SetSize(model.body);
    box->SetEdgeRadius(0.02f);
    auto* cabin = car->AddComponent<PolygonCollider2D>();
    cabin->SetPoints(shape.cabin);
    car->AddComponent<UpsideDownChecker>();
    // Without skins the renderer is still created, with no sprite, because the controller is given
    // a pointer to it below.
    auto* bodySprite = car->AddComponent<SpriteRenderer>(art.skins.empty() ? nullptr : art.skins.front());
    bodySprite->sortingOrder = kOrderBody;

    const SpriteRef& wheelArt = art.wheel;
    GameObject* rear =
        MakeWheel(model, "WheelRear", car->transform(), {model.rearWheelX, model.wheelY}, false, wheelArt);
    GameObject* front =
        MakeWheel(model, "WheelFront", car->transform(), {model.frontWheelX, model.wheelY}, true, wheelArt);
    WheelJoint2D* rearJoint = Attach(car, rear, model);
    WheelJoint2D* frontJoint = Attach(car, front, model);

    GameObject* head = Child(car->transform(), "HeadChecker", shape.head);
    head->tag = "Player";
    head->AddComponent<CircleCollider2D>()->SetRadius(shape.headRadius);
    head->AddComponent<DeadCollisionChecker>();
    GameObject* roof = Child(car->transform(), "CabinChecker", shape.roofCenter);
    roof->tag = "Player";
    roof->AddComponent<BoxCollider2D>()->SetSize(shape.roofSize);
    roof->AddComponent<DeadCollisionChecker>();

    // Sets off the roadside scenes: the events look for this name or this tag.
    GameObject* bench = Child(car->transform(), "RandomBench", {0.0f, shape.top * 0.5f});
    bench->tag = "RandomEvent";
    auto* trigger = bench->AddComponent<BoxCollider2D>();
    // As tall as body and cabin together; being a trigger, it reports contacts without blocking
    // anything. The tiny density keeps any mass it could add negligible: 3 by 1.5 units would come
    // to 0.00045.
    trigger->SetSize({model.body.x, model.body.y + shape.cabinHeight});
    trigger->SetIsTrigger(true);
    trigger->SetDensity(0.0001f);

    GameObject* holder = Child(car->transform(), "DriverHolder", shape.seat);
    // The seat sways a little behind the car's rotation.
    holder->AddComponent<DriverHolderRotation>()->parentTransform = car->transform();
    GameObject* engine = Child(car->transform(), "Engine", shape.engine);
    // The exhaust points backwards: its emitters' "up" is the car's -x.
    GameObject* exhaust = Child(car->transform(), "Exhaust", shape.exhaust, 90.0f);
    AddBoostFlame(car, exhaust->transform());

    // Starts just inside the tail: a body 2 units long reaches back to -1, the trail sits at -0.9.
    // It stays off until something sets emitting.
    GameObject* trailObj = Child(car->transform(), "Trail", {-model.body.x * 0.45f, 0.0f});
    auto* trail = trailObj->AddComponent<TrailRenderer>();
    trail->sortingOrder = kOrderTrail;
    trail->emitting = false;
    trail->time = 0.35f;
    trail->startWidth = model.body.y * 0.9f;
    trail->endWidth = 0.0f;
    trail->startColor = Color(1, 1, 1, 0.45f);
    trail->endColor = Color(1, 1, 1, 0);

    // Fire and pops are each switched off on their own, so activating the car does not start the
    // looping fire.
    GameObject* fire = Child(car->transform(), "FireTemplate", {0, 0});
    fire->tag = "FirePart";
    MakeFire(fire);
    fire->SetActive(false);
    GameObject* pops = Child(car->transform(), "PopsTemplate", {0, 0});
    MakePops(pops);
    pops->SetActive(false);

    auto* vehicle = car->AddComponent<Vehicle>();
    vehicle->nickname = model.name;
    vehicle->driverHolder = holder->transform();

    auto* sound = car->AddComponent<EngineSoundController>();
    sound->engineSound = sound_tables::EngineSound();
    // Replaces the pitch from the sound table, so the hum begins at the same neutral pitch that is
    // stored below.
    sound->engineSound.pitch = model.neturalPitch;
    sound->reversePitch = model.reversePitch;
    sound->neturalPitch = model.neturalPitch;
    // The engine under load on top of the hum: it keeps climbing with the wheels after the glide.
    car->AddComponent<EngineVoice>()->loadSound = sound_tables::EngineLoadSound();
    sound->drivePitch = model.drivePitch;

    auto* c = car->AddComponent<CarController>();
    c->skins = art.skins;
    // A model without a second wheel design repeats the first, so whenever the list is filled here
    // it has two usable entries.
    if (art.wheel) c->wheelSkins = {art.wheel, art.wheelAlt ? art.wheelAlt : art.wheel};
    c->spriteRenderer = bodySprite;
    c->spriteRendererWheelFront = front->GetComponent<SpriteRenderer>();
    c->spriteRendererWheelRear = rear->GetComponent<SpriteRenderer>();
    c->engineTransform = engine->transform();
    c->exhaustTransform = exhaust->transform();
    c->trailRenderer = trail;
    c->MAXSPEED = model.MAXSPEED;
    c->MINSPEED = model.MINSPEED;
    c->fuelConsumption = model.fuelConsumption;
    c->MAX_FUEL_CAP = model.MAX_FUEL_CAP;
    c->MIN_FUEL_CAP = model.MIN_FUEL_CAP;
    c->useFrontMotor = model.useFrontMotor;
    c->useRearMotor = model.useRearMotor;
    c->frontWheel = frontJoint;
    c->rearWheel = rearJoint;
    c->rb = rb;
    c->engineSoundController = sound;
    c->MAX_SUSPENSION = model.MAX_SUSPENSION;
    c->MIN_SUSPENSION = model.MIN_SUSPENSION;
    c->fireParticle = fire;
    c->shouldPop = model.shouldPop;
    c->popsParticle = pops;
    // Body, rear wheel, front wheel; the colliders below keep the same order, so one index means
    // the same part in both lists. The cabin, the checkers and the trigger are left out of that
    // list.
    c->rigidBodies = {rb, rear->GetComponent<Rigidbody2D>(), front->GetComponent<Rigidbody2D>()};
    c->colliders = {box, rear->GetComponent<CircleCollider2D>(), front->GetComponent<CircleCollider2D>()};
    // Called last, when the limits and motor flags above hold the model's values; earlier it could
    // only have worked from defaults.
    c->DeriveIncrements();
    return car;
}

// Entry i of the result belongs to vehicles[i], and each car is still inactive.
std::vector<GameObject*> BuildVehicleTemplates(Transform* parent) {
    std::vector<GameObject*> out;
    for (const VehicleSpec& model : VehicleCatalog::Get().vehicles)
        out.push_back(BuildVehicleTemplate(model, parent));
    return out;
}

}  // namespace rov::content
