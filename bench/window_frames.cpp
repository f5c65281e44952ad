// Frames of the garage and of level 1 in a real window with the game's own renderer, presented
// as the game presents them: the frame rate a player gets. bench/window_fps.sh runs it on a
// virtual display with Mesa's software GL pinned to one core (a machine without a GPU); the
// clear+present row is the floor of that set-up. Goal: >= 55 fps for the level and the garage at
// 1280x720.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include "backdrop_only.h"
#include "bench_scenes.h"

using namespace rov;
using namespace rov::bench;

namespace {

// Args: scene (0 clear+present, 1 garage, 2 level 1), width, height.
void BM_WindowFrame(benchmark::State& state) {
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");  // measure the work, not the display's refresh
    Drawn d(static_cast<BenchScene>(state.range(0)), static_cast<int>(state.range(1)),
            static_cast<int>(state.range(2)), true);
    for (auto _ : state) d.engine.Tick(1.0 / 60);
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(d.renderer->sdl(), &info);
    state.SetLabel(info.name ? info.name : "?");
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["software"] = d.renderer->software() ? 1 : 0;
}
BENCHMARK(BM_WindowFrame)
    ->Args({kClear, 1280, 720})
    ->Args({kGarage, 1280, 720})
    ->Args({kLevel, 1280, 720})
    ->Args({kClear, 1920, 1080})
    ->Args({kGarage, 1920, 1080})
    ->Args({kLevel, 1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

// Level 1 with only its backdrop drawn, in the same window set-up; its floor is the
// clear+present row of the same size.
void BM_WindowBackdropOnly(benchmark::State& state) {
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    Drawn d(kLevel, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), true);
    TickBackdropFrames(state, d.engine);
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WindowBackdropOnly)
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

}  // namespace
