#pragma once
// A queue of work for the main thread. Any thread may Post; the engine calls Drain() once per frame
// on the main thread, which runs what was queued, in the order it was posted.
#include <cstddef>
#include <functional>

namespace rov {

class MainThreadDispatcher {
  public:
    static void Post(std::function<void()> work);
    // Runs the work queued before this call, in order, and returns how many ran. Work posted while
    // draining (also by the work itself) waits for the next Drain, so a frame never spins forever.
    // A throwing item is logged and the rest still run.
    static std::size_t Drain();
    static std::size_t Pending();
    // Drops queued work without running it (tests between cases).
    static void Clear();
};

}  // namespace rov
