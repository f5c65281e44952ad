// Cost of the track streaming work: one extension pass (40 more units of ground with its pickups
// placed and what fell behind trimmed and recycled), against a plain frame of the same scene
// whose cost is the physics step of the ground and one falling box.
#include <benchmark/benchmark.h>

#include <memory>

#include "content/scenery.h"
#include "platform/core/core.h"
#include "platform/physics/physics.h"
#include "track/track_builder.h"

namespace rov {
namespace {

constexpr float kViewWidth = 18.0f;

struct Scene {
    std::unique_ptr<Engine> engine;
    TerrainDisplayer* td = nullptr;
    float right = kViewWidth;

    explicit Scene(int level) {
        engine = std::make_unique<Engine>();
        td = BuildLevelTrack(level, content::LevelCarriers());
        td->SetEnabled(false);  // passes are driven by hand
        Pass();
        engine->Tick(0.0f);
    }
    void Pass() { td->GenerateTerrainBetween(right - kViewWidth, right, TerrainDisplayer::kLead); }
};

void BM_GenerateTerrainPass(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    auto scene = std::make_unique<Scene>(level);
    for (auto _ : state) {
        if (scene->right > 10000.0f) {
            state.PauseTiming();
            scene.reset();
            scene = std::make_unique<Scene>(level);
            state.ResumeTiming();
        }
        scene->right += TerrainDisplayer::kLead;
        scene->Pass();
        scene->engine->Tick(0.0f);  // the trimmed pieces are destroyed at the frame's end
    }
    state.counters["live_pieces"] = static_cast<double>(scene->td->terrainManager->Pool.TerrainPieces.size());
}
BENCHMARK(BM_GenerateTerrainPass)->DenseRange(1, 5)->ArgName("level");

void BM_BarePhysicsFrame(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    GameObject* box = GameObject::Create("Box");
    box->transform()->localPosition = {5, 10, 0};
    box->AddComponent<Rigidbody2D>();
    box->AddComponent<BoxCollider2D>();
    for (auto _ : state) scene.engine->Tick(Time::fixedDeltaTime);
}
BENCHMARK(BM_BarePhysicsFrame)->DenseRange(1, 5)->ArgName("level");

}  // namespace
}  // namespace rov
