#include "platform/core/frame_loop.h"

namespace rov {

void RunFrameLoop(std::function<bool()> frame, std::function<void()> finish) {
    while (frame()) {
    }
    if (finish) finish();
}

}  // namespace rov
