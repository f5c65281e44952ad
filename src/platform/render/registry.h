#pragma once
// Live-instance lists for cameras, world renderers and screen layers: O(1) add and remove (each
// instance keeps its slot), in no particular order; callers sort by creation serial.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace rov::render_detail {

template <typename T>
class LiveList {
  public:
    void Add(T* item, size_t& slot) {
        slot = items_.size();
        items_.push_back(item);
    }
    void Remove(T* item, size_t& slot) {
        if (slot >= items_.size() || items_[slot] != item) return;
        T* last = items_.back();
        items_[slot] = last;
        SlotOf(last) = slot;
        items_.pop_back();
    }
    const std::vector<T*>& items() const { return items_; }

  private:
    static size_t& SlotOf(T* item) { return item->registrySlot(); }
    std::vector<T*> items_;
};

inline uint64_t NextSerial() {
    static uint64_t serial = 0;
    return ++serial;
}

}  // namespace rov::render_detail
