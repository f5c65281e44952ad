// Drawn frames of the garage and of a level in the software renderer (the headless path, and
// what a machine without a GPU pays), at 1280x720 and 1920x1080, next to a clear+present of the
// same size. Goals: garage <= 6 ms and level <= 8 ms at 720p; both <= 14 ms at 1080p.
#include <benchmark/benchmark.h>

#include "backdrop_only.h"
#include "bench_scenes.h"

using namespace rov;
using namespace rov::bench;

namespace {

// Args: scene (0 clear+present, 1 garage, 2 level 1), width, height.
void BM_DrawnFrame(benchmark::State& state) {
    Drawn d(static_cast<BenchScene>(state.range(0)), static_cast<int>(state.range(1)),
            static_cast<int>(state.range(2)), false);
    for (auto _ : state) d.engine.Tick(1.0 / 60);
    state.counters["scene"] = static_cast<double>(SceneManager::GetActiveScene().buildIndex);
}
BENCHMARK(BM_DrawnFrame)
    ->Args({kClear, 1280, 720})
    ->Args({kGarage, 1280, 720})
    ->Args({kLevel, 1280, 720})
    ->Args({kClear, 1920, 1080})
    ->Args({kGarage, 1920, 1080})
    ->Args({kLevel, 1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

// Level 1 with only its backdrop drawn (sky, sun, the three scrolling layers and the strip
// under them): every other world renderer and screen layer is switched off, the car still drives
// and the layers scroll. Its floor is the clear+present row of the same size; the level frame
// less this row is what the rest of the level costs.
void BM_BackdropOnly(benchmark::State& state) {
    Drawn d(kLevel, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), false);
    TickBackdropFrames(state, d.engine);
}
BENCHMARK(BM_BackdropOnly)
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

}  // namespace
