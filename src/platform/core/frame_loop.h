#pragma once
// Who calls the app's frames. On the desktop a plain loop on the calling thread; in a browser the
// page's frame callback, since a web page may never block its thread. `frame` runs one frame and
// returns false to stop; `finish` runs once after the last frame.
// RunFrameLoop returns after `finish` on the desktop, and at once in a browser (the page keeps
// calling `frame`): whatever the two callbacks use must be owned by them, not by the caller's stack.
#include <functional>

namespace rov {

void RunFrameLoop(std::function<bool()> frame, std::function<void()> finish);

}  // namespace rov
