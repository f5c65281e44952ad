// One 1280x720 frame of the widget gallery drawn by the software rasteriser (the headless path),
// next to the same frame's engine work without drawing.
#include <benchmark/benchmark.h>

#include "content/gallery.h"
#include "platform/core/core.h"
#include "platform/render/renderer.h"
#include "platform/ui/canvas.h"

namespace {
struct GalleryWorld {
    rov::Engine engine;
    std::unique_ptr<rov::Renderer> renderer = rov::Renderer::CreateOffscreen(1280, 720);
    GalleryWorld() {
        engine.AddSystem(renderer.get());
        rov::Canvas::SetScreenSize(1280, 720);
        rov::BuildGalleryScene();
        for (int i = 0; i < 30; ++i) engine.Tick(1.0 / 60);  // warm the glyph and texture caches
    }
};

void BM_GalleryFrameDrawn(benchmark::State& state) {
    GalleryWorld w;
    w.renderer->SetAlwaysDraw(true);
    for (auto _ : state) w.engine.Tick(1.0 / 60);
}
BENCHMARK(BM_GalleryFrameDrawn)->Unit(benchmark::kMillisecond);

void BM_GalleryFrameNotDrawn(benchmark::State& state) {
    GalleryWorld w;
    for (auto _ : state) w.engine.Tick(1.0 / 60);
}
BENCHMARK(BM_GalleryFrameNotDrawn)->Unit(benchmark::kMicrosecond);
}  // namespace
