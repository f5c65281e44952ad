#pragma once
// An array a record can share with the live object it was built from. A record made from a live
// object refers to that object's storage (it is a snapshot written at once); every other copy,
// including a cloned component, gets storage of its own.
#include <cstddef>
#include <memory>
#include <vector>

namespace rov {

template <typename T>
class SharedArray {
  public:
    SharedArray() : data_(std::make_shared<std::vector<T>>()) {}
    explicit SharedArray(std::size_t n, T value = T{}) : data_(std::make_shared<std::vector<T>>(n, value)) {}
    SharedArray(const SharedArray& o) : data_(std::make_shared<std::vector<T>>(*o.data_)) {}
    SharedArray& operator=(const SharedArray& o) {
        if (this != &o) data_ = std::make_shared<std::vector<T>>(*o.data_);
        return *this;
    }
    SharedArray& operator=(std::vector<T> values) {
        *data_ = std::move(values);
        return *this;
    }

    // A handle on the same storage as `o`.
    static SharedArray Alias(const SharedArray& o) {
        SharedArray a;
        a.data_ = o.data_;
        return a;
    }
    bool SharesWith(const SharedArray& o) const { return data_ == o.data_; }

    std::size_t size() const { return data_->size(); }
    int Length() const { return static_cast<int>(data_->size()); }
    typename std::vector<T>::reference operator[](std::size_t i) { return (*data_)[i]; }
    typename std::vector<T>::const_reference operator[](std::size_t i) const { return (*data_)[i]; }
    auto begin() { return data_->begin(); }
    auto end() { return data_->end(); }
    auto begin() const { return data_->cbegin(); }
    auto end() const { return data_->cend(); }
    std::vector<T>& vec() { return *data_; }
    const std::vector<T>& vec() const { return *data_; }
    bool operator==(const SharedArray& o) const { return *data_ == *o.data_; }

  private:
    std::shared_ptr<std::vector<T>> data_;
};

}  // namespace rov
