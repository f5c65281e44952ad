// The browser edition's frame loop: the page calls one frame per display refresh
// (requestAnimationFrame). `?loop=timer` in the page address paces it by a 60 Hz timer instead,
// for headless browsers that hold animation frames back.
#include "platform/core/frame_loop.h"

#include <emscripten.h>

#include <memory>

namespace rov {
namespace {

struct Loop {
    std::function<bool()> frame;
    std::function<void()> finish;
};

void Step(void* arg) {
    auto* loop = static_cast<Loop*>(arg);
    if (loop->frame()) return;
    emscripten_cancel_main_loop();
    if (loop->finish) loop->finish();
    delete loop;
}

}  // namespace

void RunFrameLoop(std::function<bool()> frame, std::function<void()> finish) {
    auto* loop = new Loop{std::move(frame), std::move(finish)};
    // clang-format off
    bool timer = EM_ASM_INT({ return new URLSearchParams(location.search).get('loop') === 'timer' ? 1 : 0; }) != 0;
    // clang-format on
    // Returns at once; the runtime stays alive and the browser calls Step.
    emscripten_set_main_loop_arg(Step, loop, 0, 0);
    if (timer) emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, 16);
}

}  // namespace rov
