// Cost of the terrain outline for one extension pass: the key vertices and smoothed outline of
// every piece needed to push the terrain 40 units further, as the streaming routine asks for.
#include <benchmark/benchmark.h>

#include <memory>

#include "terrain/level_terrain.h"
#include "terrain/transform_helpers.h"
#include "terrain/vertex_generator.h"

namespace rov {
namespace {

constexpr float kExtension = 40.0f;

void BM_Extension40(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    LevelTerrain lt = LevelTerrain::LoadLevelOrFallback(level);
    auto vg = std::make_unique<VertexGenerator>(lt.settings, level);
    size_t outlinePoints = 0, pieces = 0;
    for (auto _ : state) {
        // Start the level over now and then so x stays in the range a real run reaches.
        if (vg->CurrentLocation > 10000.0f) {
            state.PauseTiming();
            vg = std::make_unique<VertexGenerator>(lt.settings, level);
            state.ResumeTiming();
        }
        const float target = vg->CurrentLocation + kExtension;
        while (vg->CurrentLocation < target) {
            auto keys = vg->GenerateKeyVerticies(true);
            if (!keys) break;
            auto top = vg->GenerateCalculatedVertices(*keys);
            // The front plane: the outline and its copy moved down, interleaved.
            auto bottom =
                TransformHelpers::MoveStartVertex(top, {0, 0, 0}, {0, -lt.settings.MainPlaneHeight, 0}, true);
            auto plane = VertexGenerator::GetPlaneVerticies(bottom, top);
            benchmark::DoNotOptimize(plane.data());
            outlinePoints += top.size();
            ++pieces;
        }
    }
    state.counters["outline_points_per_pass"] =
        benchmark::Counter(static_cast<double>(outlinePoints) / static_cast<double>(state.iterations()));
    state.counters["pieces_per_pass"] =
        benchmark::Counter(static_cast<double>(pieces) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_Extension40)->Arg(1)->Arg(2)->ArgName("level");

}  // namespace
}  // namespace rov
