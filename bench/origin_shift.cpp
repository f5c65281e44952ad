// The physics step of a driving car on a long bumpy ground line, 1 km and 100 km from the world's
// origin, with Box2D's origin following the car (the game's setting) and without it. Far from
// Box2D's origin single-precision positions get coarse: contacts jitter past Box2D's tolerance and
// the solver and time of impact work harder. The goal: at 100 km within 1.2x of 1 km.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/core/core.h"
#include "platform/physics/physics.h"

using namespace rov;

namespace {

struct CarOnHills {
    Engine engine;
    Rigidbody2D* body = nullptr;
    CarOnHills(float startX, float shiftEvery) {
        PhysicsWorld& w = PhysicsWorld::Get();
        w.originShiftDistance = shiftEvery;
        // Gentle hills every 2 units, 6 km long: room for every timed step.
        std::vector<Vector2> pts;
        for (float x = -50.0f; x < 6000.0f; x += 2.0f)
            pts.push_back({startX + x, 0.6f * std::sin(x * 0.07f) + 0.3f * std::sin(x * 0.31f)});
        GameObject* ground = GameObject::Create("Ground");
        ground->AddComponent<EdgeCollider2D>()->SetPoints(std::move(pts));
        GameObject* root = GameObject::Create("Car");
        root->transform()->localPosition = {startX, 1.6f};
        body = root->AddComponent<Rigidbody2D>();
        body->SetMass(5.0f);
        root->AddComponent<BoxCollider2D>()->SetSize({1.6f, 0.5f});
        for (float x : {-0.55f, 0.55f}) {
            GameObject* wheel = GameObject::Create("Wheel", root->transform());
            wheel->transform()->localPosition = {x, -0.4f};
            wheel->AddComponent<Rigidbody2D>();
            wheel->AddComponent<CircleCollider2D>()->SetRadius(0.34f);
            auto* j = root->AddComponent<WheelJoint2D>();
            j->SetConnectedBody(wheel->GetComponent<Rigidbody2D>());
            j->SetAnchor({x, -0.4f});
            j->SetSuspension({0.7f, 4.0f, 90.0f});
            j->SetUseMotor(true);
            j->SetMotor({-1500.0f, 10000.0f});
        }
        w.SetOriginAnchor(body);
        for (int i = 0; i < 100; ++i) engine.Tick(0.02);  // land and get going
    }
};

// Args: start distance in metres, origin shifting (1 on, 0 off).
void BM_CarStep(benchmark::State& state) {
    const float startX = static_cast<float>(state.range(0));
    CarOnHills world(startX, state.range(1) ? 2048.0f : 0.0f);
    for (auto _ : state) world.engine.Tick(0.02);  // one fixed step per frame
    state.counters["travelled"] = world.body->position().x - startX;
    state.counters["shifts"] = PhysicsWorld::Get().originShifts();
}
BENCHMARK(BM_CarStep)
    ->Args({1000, 1})
    ->Args({100000, 1})
    ->Args({1000, 0})
    ->Args({100000, 0})
    ->Iterations(5000)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
