#include "platform/services/dispatch.h"

#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <utility>

namespace rov {

namespace {

struct Queue {
    std::mutex mutex;
    std::deque<std::function<void()>> items;
};

// Function-local so posts from static initialisers or late worker threads still find it.
Queue& TheQueue() {
    static Queue* q = new Queue();  // never destroyed: workers may post during process exit
    return *q;
}

}  // namespace

void MainThreadDispatcher::Post(std::function<void()> work) {
    if (!work) return;
    Queue& q = TheQueue();
    std::lock_guard<std::mutex> lock(q.mutex);
    q.items.push_back(std::move(work));
}

std::size_t MainThreadDispatcher::Drain() {
    Queue& q = TheQueue();
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        batch.swap(q.items);
    }
    for (auto& work : batch) {
        try {
            work();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "dispatch: main-thread work threw: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "dispatch: main-thread work threw a non-standard exception\n");
        }
    }
    return batch.size();
}

std::size_t MainThreadDispatcher::Pending() {
    Queue& q = TheQueue();
    std::lock_guard<std::mutex> lock(q.mutex);
    return q.items.size();
}

void MainThreadDispatcher::Clear() {
    Queue& q = TheQueue();
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        dropped.swap(q.items);
    }
    // Destroyed outside the lock: dropping a promise may finish a task whose continuation posts.
}

}  // namespace rov
