/*
 * Lends connections out as move-only Lease objects and blocks callers while the cap is reached and
 * none is idle. Acquire reuses an idle connection or calls the factory, and the lease's destructor
 * passes the connection to Release, which stores or destroys it and wakes one waiter. The mutex
 * guards open_ and idle_; the pool must outlive its leases, which hold a plain pointer to it.
 */
#pragma once
// A small pool of database connections shared by the request threads. Connections are opened on
// demand up to a cap; one found broken is dropped instead of being returned.
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace rov::cloud {

template <class Conn>
class ConnectionPool {
  public:
    using Factory = std::function<std::unique_ptr<Conn>()>;

    // A cap of 0 becomes 1, because with 0 Acquire would wait forever.
    ConnectionPool(Factory factory, std::size_t max) : factory_(std::move(factory)), max_(max ? max : 1) {}

    class Lease {
      public:
        Lease(ConnectionPool* pool, std::unique_ptr<Conn> conn) : pool_(pool), conn_(std::move(conn)) {}
        Lease(Lease&&) noexcept = default;
        Lease& operator=(Lease&&) = delete;
        Lease(const Lease&) = delete;
        ~Lease() {
            // A moved-from lease has a null conn_ and returns nothing.
            if (pool_ && conn_) pool_->Release(std::move(conn_), broken_);
        }
        Conn& operator*() { return *conn_; }
        Conn* operator->() { return conn_.get(); }
        void MarkBroken() { broken_ = true; }

      private:
        ConnectionPool* pool_;
        std::unique_ptr<Conn> conn_;
        bool broken_ = false;
    };

    Lease Acquire() {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [&] { return !idle_.empty() || open_ < max_; });
        if (!idle_.empty()) {
            auto conn = std::move(idle_.back());
            idle_.pop_back();
            return Lease(this, std::move(conn));
        }
        // The slot is counted before unlocking, so that other threads respect the cap while the
        // factory connects without holding the mutex.
        ++open_;
        lock.unlock();
        try {
            return Lease(this, factory_());
        } catch (...) {
            lock.lock();
            --open_;
            cv_.notify_one();
            throw;
        }
    }

  private:
    void Release(std::unique_ptr<Conn> conn, bool broken) {
        std::lock_guard lock(mutex_);
        if (broken) {
            conn.reset();
            --open_;
        } else {
            idle_.push_back(std::move(conn));
        }
        cv_.notify_one();
    }

    Factory factory_;
    std::size_t max_;
    // Counts connections that are idle, lent out or still being opened.
    std::size_t open_ = 0;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<std::unique_ptr<Conn>> idle_;
};

}  // namespace rov::cloud
