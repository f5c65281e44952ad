#pragma once
// A service event with one handler that always runs on the main thread. Raise may be called from
// any thread; the handler in place when the main thread drains its queue is the one that runs, so
// replacing or clearing it (an owner going away) also stops deliveries already on their way.
#include <functional>
#include <memory>
#include <mutex>
#include <tuple>
#include <utility>

#include "platform/services/dispatch.h"

namespace rov {

template <typename... Args>
class MainThreadEvent {
  public:
    using Handler = std::function<void(Args...)>;

    void Set(Handler handler) {
        std::lock_guard<std::mutex> lock(slot_->mutex);
        slot_->handler = std::move(handler);
    }
    bool HasHandler() const {
        std::lock_guard<std::mutex> lock(slot_->mutex);
        return static_cast<bool>(slot_->handler);
    }
    void Raise(Args... args) const {
        std::weak_ptr<Slot> weak = slot_;
        MainThreadDispatcher::Post([weak, tuple = std::make_tuple(std::move(args)...)]() mutable {
            auto slot = weak.lock();
            if (!slot) return;
            Handler handler;
            {
                std::lock_guard<std::mutex> lock(slot->mutex);
                handler = slot->handler;
            }
            if (handler) std::apply(handler, tuple);
        });
    }

  private:
    struct Slot {
        std::mutex mutex;
        Handler handler;
    };
    std::shared_ptr<Slot> slot_ = std::make_shared<Slot>();
};

}  // namespace rov
