// One frame of level 1 (physics step, car, driver, gauges, camera, HUD logic, terrain streaming)
// against the bare b2World::Step of the very same bodies. Nothing is drawn: the headless game
// only draws frames that are asked for, so this is the cost every simulated frame pays.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include "bench_level.h"
#include "platform/physics/physics.h"

using namespace rov;

namespace {

// Level 1 with vehicle 1 after the car has landed and got going.
struct LevelWorld : bench::BenchLevel {
    LevelWorld() : BenchLevel(1, 1, "level") { Ticks(120, 1.0 / 60); }
};

void BM_LevelFrame(benchmark::State& state) {
    LevelWorld w;
    w.Throttle();
    for (auto _ : state) w.engine.Tick(0.02);  // one fixed step per frame, like the bare side
    state.counters["bodies"] = static_cast<double>(PhysicsWorld::Get().bodyCount());
}
BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMicrosecond);

void BM_BareBox2DStepOfTheLevel(benchmark::State& state) {
    LevelWorld w;
    w.Throttle();
    b2World* world = PhysicsWorld::Get().b2world();
    for (auto _ : state) world->Step(0.02f, 8, 3);
    state.counters["bodies"] = static_cast<double>(world->GetBodyCount());
}
BENCHMARK(BM_BareBox2DStepOfTheLevel)->Unit(benchmark::kMicrosecond);

}  // namespace
