#pragma once
// A level with only its backdrop drawn (draw_scenes, window_frames): every other world renderer
// and screen layer switched off. The ground streams in new pieces as the car drives, so this is
// called again after every frame (untimed).
#include <benchmark/benchmark.h>

#include "content/backgrounds.h"
#include "platform/core/core.h"
#include "platform/render/render.h"

namespace rov::bench {

inline void DrawOnlyTheBackdrop() {
    for (WorldRenderer* r : FindObjectsOfType<WorldRenderer>())
        if (r->enabled() && !dynamic_cast<content::BackdropPass*>(r)) r->SetEnabled(false);
    for (ScreenLayer* l : FindObjectsOfType<ScreenLayer>())
        if (l->enabled() && !dynamic_cast<content::BackdropCanvas*>(l)) l->SetEnabled(false);
}

// The benchmark's frames with only the backdrop drawn; renderers that stream in between frames
// are switched off outside the timing.
inline void TickBackdropFrames(benchmark::State& state, Engine& engine) {
    DrawOnlyTheBackdrop();
    for (auto _ : state) {
        engine.Tick(1.0 / 60);
        state.PauseTiming();
        DrawOnlyTheBackdrop();
        state.ResumeTiming();
    }
}

}  // namespace rov::bench
