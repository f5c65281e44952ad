// One engine frame of a small driving world against a bare Box2D step of the same world.
// World: a car (box body, two wheels on motorised wheel joints) over a bumpy edge ground of 300
// vertices, plus 25 static and 25 dynamic idle boxes behind the start. The engine runs one
// fixed step per frame (fixed step = frame time = 1/60 s) so both sides step physics once.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cmath>
#include <vector>

#include "content/demo_scene.h"
#include "platform/core/core.h"
#include "platform/physics/physics.h"

using namespace rov;

namespace {

// Builds one driving scene twice, in EngineWorld through game objects and in BareWorld through
// plain Box2D calls, so that the difference between the two timings is what the engine adds to a
// physics step. Run drives either one and needs only a default constructor, Frame and Reset from
// it. Ground and idle boxes come from the shared GroundPoints and IdleSpot, but car sizes, masses
// and joint settings are written out in both, so a change to one world must be repeated in the
// other.
constexpr float kDt = 1.0f / 60.0f;
constexpr int kVertices = 300;
constexpr int kIdle = 25;  // of each kind
// 15 s of driving. At 1500 degrees/s a wheel of radius 0.34 rolls about 8.9 units/s, so even with
// the 2 s warm-up the car covers some 151 units and stays short of the ground's end at x = 229.
constexpr int kResetEvery = 900;
// Negative turns the wheels clockwise, which drives the car towards +x, away from the idle boxes.
constexpr float kMotorSpeed = -1500.0f;  // degrees per second

// Flat left of 0, where the idle boxes stand, and 0 at x = 0 too, so the bumps begin without a
// step.
float Height(float x) {
    return x < 0 ? 0.0f : 0.5f * std::sin(x * 0.3f) + 0.1f * std::sin(x * 1.7f);
}

// One vertex per unit, from x = -70 to 229.
std::vector<Vector2> GroundPoints() {
    std::vector<Vector2> pts;
    for (int i = 0; i < kVertices; ++i) {
        float x = -70.0f + static_cast<float>(i);
        pts.push_back({x, Height(x)});
    }
    return pts;
}

// Boxes stand 2 apart, from x = -60 to -12. A 1x1 box centred at 0.5 rests exactly on the flat
// ground, and the static one above it spans 2 to 3, clear of the crate's top at 1.
Vector2 IdleSpot(int i, bool dynamic) {
    return {-60.0f + 2.0f * static_cast<float>(i), dynamic ? 0.5f : 2.5f};
}

// ---- the engine world -------------------------------------------------------------------------

struct EngineWorld {
    Engine engine;
    GameObject* car = nullptr;
    // The chassis, then the rear and front wheels; Reset clears the speeds of these three.
    std::vector<Rigidbody2D*> carBodies;

    EngineWorld() {
        Time::fixedDeltaTime = kDt;
        GameObject* ground = GameObject::Create("Ground");
        ground->AddComponent<EdgeCollider2D>()->SetPoints(GroundPoints());
        for (int i = 0; i < kIdle; ++i) {
            GameObject* s = GameObject::Create("Static");
            s->transform()->localPosition = IdleSpot(i, false);
            s->AddComponent<BoxCollider2D>();
            GameObject* d = GameObject::Create("Crate");
            d->transform()->localPosition = IdleSpot(i, true);
            d->AddComponent<Rigidbody2D>();
            d->AddComponent<BoxCollider2D>();
        }
        car = GameObject::Create("Car");
        car->transform()->localPosition = {0, 0.9f};
        auto* body = car->AddComponent<Rigidbody2D>();
        body->SetMass(8.0f);
        body->SetCenterOfMass({0, -0.2f});
        car->AddComponent<BoxCollider2D>()->SetSize({1.6f, 0.5f});
        carBodies.push_back(body);
        auto* driver = car->AddComponent<DemoDriver>();
        driver->targetSpeed = kMotorSpeed;
        driver->acceleration = 1e9f;  // full speed at once, like the bare world
        for (float x : {-0.55f, 0.55f}) {
            GameObject* w = GameObject::Create(x < 0 ? "WheelRear" : "WheelFront", car->transform());
            // Relative to the car, so the wheel centre starts at 0.9 - 0.35 = 0.55, the height
            // BareWorld writes directly.
            w->transform()->localPosition = {x, -0.35f};
            auto* rb = w->AddComponent<Rigidbody2D>();
            w->AddComponent<CircleCollider2D>()->SetRadius(0.34f);
            carBodies.push_back(rb);
            auto* j = car->AddComponent<WheelJoint2D>();
            j->SetConnectedBody(rb);
            // The anchor is the wheel's own local position, which puts the joint at the wheel's
            // centre.
            j->SetAnchor({x, -0.35f});
            // Damping ratio 0.7, 5 Hz and a vertical axis, the values BareWorld passes to
            // b2LinearStiffness and Initialize.
            j->SetSuspension({0.7f, 5.0f, 90.0f});
            j->SetUseMotor(true);
            (x < 0 ? driver->rearWheel : driver->frontWheel) = j;
        }
    }
    void Frame() { engine.Tick(kDt); }
    // Speeds are cleared along with the pose, or the car would carry its momentum into the next
    // stretch.
    void Reset() {
        for (auto* rb : carBodies) {
            rb->SetVelocity({0, 0});
            rb->SetAngularVelocity(0);
        }
        car->transform()->localPosition = {0, 0.9f};
        car->transform()->localRotation = 0;
    }
};

// ---- the same world in plain Box2D ------------------------------------------------------------

struct BareWorld {
    b2World world{b2Vec2(0.0f, -9.81f)};
    b2Body* body = nullptr;
    b2Body* wheels[2] = {nullptr, nullptr};

    // Gives a body mass m and scales its inertia to match. Box2D states inertia about the body
    // origin, so it is moved to the centre of mass, scaled, and moved out to the new centre. The
    // chassis goes from mass 0.8 and inertia 0.187 to 8 and 1.873, plus 8 * 0.2 * 0.2 = 0.32 for
    // the lowered centre, 2.193 in all. Call it after the fixtures are made: it needs their mass,
    // and adding one later recomputes the mass data. `center` counts only when `custom` is true.
    static void SetMass(b2Body* b, float m, b2Vec2 center, bool custom) {
        b2MassData md;
        b->GetMassData(&md);
        float ic = md.I - md.mass * b2Dot(md.center, md.center);
        ic *= m / md.mass;
        b2Vec2 c = custom ? center : md.center;
        md.mass = m;
        md.center = c;
        md.I = ic + m * b2Dot(c, c);
        b->SetMassData(&md);
    }
    // SetAsBox takes half extents. CreateFixture copies the shape, so a local one will do.
    static void Box(b2Body* b, float w, float h) {
        b2PolygonShape s;
        s.SetAsBox(w / 2, h / 2);
        b2FixtureDef fd;
        fd.shape = &s;
        fd.density = 1.0f;
        fd.friction = 0.4f;
        b->CreateFixture(&fd);
    }

    BareWorld() {
        b2BodyDef gd;
        b2Body* ground = world.CreateBody(&gd);
        std::vector<b2Vec2> v;
        for (Vector2 p : GroundPoints()) v.push_back({p.x, p.y});
        size_t n = v.size();
        // Ghost vertices that continue the end segments in a straight line; the first is (-71, 0).
        b2Vec2 before = v[0] + (v[0] - v[1]), after = v[n - 1] + (v[n - 1] - v[n - 2]);
        // A chain collides on one side only, so a second one with the points reversed covers the
        // other. The ghost vertices are swapped along with them to stay next to their own ends.
        for (int side = 0; side < 2; ++side) {
            b2ChainShape chain;
            chain.CreateChain(v.data(), static_cast<int32>(n), before, after);
            b2FixtureDef fd;
            fd.shape = &chain;
            fd.friction = 0.4f;
            ground->CreateFixture(&fd);
            std::reverse(v.begin(), v.end());
            std::swap(before, after);
        }
        for (int i = 0; i < kIdle; ++i) {
            for (bool dynamic : {false, true}) {
                b2BodyDef d;
                d.type = dynamic ? b2_dynamicBody : b2_staticBody;
                Vector2 p = IdleSpot(i, dynamic);
                d.position = {p.x, p.y};
                d.angularDamping = 0.05f;
                b2Body* b = world.CreateBody(&d);
                Box(b, 1, 1);
                // Static bodies have mass 0, and SetMass would divide by it.
                if (dynamic) SetMass(b, 1.0f, {}, false);
            }
        }
        b2BodyDef cd;
        cd.type = b2_dynamicBody;
        cd.position = {0, 0.9f};
        cd.angularDamping = 0.05f;
        body = world.CreateBody(&cd);
        Box(body, 1.6f, 0.5f);
        SetMass(body, 8.0f, {0, -0.2f}, true);
        for (int k = 0; k < 2; ++k) {
            float x = k == 0 ? -0.55f : 0.55f;
            b2BodyDef wd;
            wd.type = b2_dynamicBody;
            wd.position = {x, 0.55f};
            wd.angularDamping = 0.05f;
            wheels[k] = world.CreateBody(&wd);
            b2CircleShape c;
            c.m_radius = 0.34f;
            b2FixtureDef fd;
            fd.shape = &c;
            fd.density = 1.0f;
            fd.friction = 0.4f;
            wheels[k]->CreateFixture(&fd);
            // The circle alone weighs about 0.363 at density 1; this raises it to 1 and the
            // inertia in proportion.
            SetMass(wheels[k], 1.0f, {}, false);
            b2WheelJointDef jd;
            // Takes the anchor in world coordinates, so both bodies must already be in place.
            jd.Initialize(body, wheels[k], wheels[k]->GetPosition(), b2Vec2(0, 1));
            jd.enableMotor = true;
            jd.motorSpeed = kMotorSpeed * Mathf::Deg2Rad;
            jd.maxMotorTorque = 10000.0f;
            // Works from the two body masses, so it must follow SetMass. With 8 and 1 the
            // effective mass is 0.889, which gives a stiffness of about 877 and a damping of about
            // 39.
            b2LinearStiffness(jd.stiffness, jd.damping, 5.0f, 0.7f, body, wheels[k]);
            world.CreateJoint(&jd);
        }
    }
    void Frame() { world.Step(kDt, 8, 3); }
    // Plain Box2D has no parent transform, so chassis and wheels are placed one by one. Setting a
    // zero velocity does not wake a sleeping body, hence SetAwake.
    void Reset() {
        body->SetTransform({0, 0.9f}, 0);
        wheels[0]->SetTransform({-0.55f, 0.55f}, 0);
        wheels[1]->SetTransform({0.55f, 0.55f}, 0);
        for (b2Body* b : {body, wheels[0], wheels[1]}) {
            b->SetLinearVelocity({0, 0});
            b->SetAngularVelocity(0);
            b->SetAwake(true);
        }
    }
};

template <typename World>
void Run(benchmark::State& state) {
    World w;
    for (int i = 0; i < 120; ++i) w.Frame();  // idle crates settle and sleep
    int frames = 0;
    for (auto _ : state) {
        w.Frame();
        // Counts timed frames only, so resets fall after frames 900, 1800 and so on, with the
        // clock stopped.
        if (++frames % kResetEvery == 0) {
            state.PauseTiming();
            w.Reset();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_EngineFrame(benchmark::State& state) {
    Run<EngineWorld>(state);
}
void BM_BareBox2DStep(benchmark::State& state) {
    Run<BareWorld>(state);
}

}  // namespace

// Both report microseconds per frame, so the two rows can be subtracted or divided directly.
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareBox2DStep)->Unit(benchmark::kMicrosecond);
