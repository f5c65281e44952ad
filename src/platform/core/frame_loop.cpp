#include "platform/core/frame_loop.h"

namespace rov {

// By value as in the header: the browser edition keeps both.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
void RunFrameLoop(std::function<bool()> frame, std::function<void()> finish) {
    while (frame()) {
    }
    if (finish) finish();
}

}  // namespace rov
