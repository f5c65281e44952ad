/*
 * Cloud writes a config file into its own temporary directory and starts the server from its
 * constructor, so a test checks ok() before it uses url(). StubServer listens as soon as it is
 * constructed and serves one connection after another on its own thread; a mutex and a condition
 * variable tie that thread to the calls of the test. Finished puts a time limit on waiting for a
 * task.
 */
#pragma once
// Shared pieces of the http service tests: a real rovanta-cloud per suite, and a stub listener
// for replies the real server never gives (silence, a held reply, an oversized body).
#include <arpa/inet.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <limits>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/services/http_services.h"
#include "server/harness.h"

namespace rov::httptest {

using cloudtest::Json;
using namespace std::chrono_literals;

// Goes into the server's config and is sent by AdminGet, so both sides must use this constant.
inline constexpr const char* kOperatorToken = "services-http-operator-token-42";
// An upper limit: a call that hangs fails its test after this time and does not block the run.
inline constexpr auto kWait = std::chrono::seconds(15);

inline std::string CloudBinary() {
    return std::string(ROVANTA_BINARY_DIR) + "/rovanta-cloud";
}

// A rovanta-cloud on a free loopback port with its own SQLite file.
class Cloud {
  public:
    // Keys of the caller, such as tokenSeconds, pass through, and remoteConfig is filled in if
    // absent, but operatorToken, workerThreads and maxScoreCoins are overwritten. A failed start
    // does not throw; it shows in ok() and error().
    explicit Cloud(Json config = Json::object()) {
        config["operatorToken"] = kOperatorToken;
        if (!config.contains("remoteConfig"))
            config["remoteConfig"] = {
                {"version_control_code", "1.2.0"}, {"useDaily", "yes"}, {"useAds", "no"}};
        config["workerThreads"] = 8;
        config["maxScoreCoins"] = std::numeric_limits<std::int64_t>::max();  // exact int64 round trips
        cloudtest::WriteFile(dir_ / "config.json", config.dump());
        ok_ = server_.Start(CloudBinary(),
                            {"--listen", "127.0.0.1:0", "--db", "sqlite:" + (dir_ / "cloud.sqlite"),
                             "--config", dir_ / "config.json"},
                            dir_ / "server.log", error_);
    }
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    const std::string& url() const { return server_.url(); }

    // Raw access, as a second opinion on what the services did.
    cloudtest::Reply AdminGet(const std::string& path) {
        cloudtest::Http http;
        return http.Get(url() + path, kOperatorToken);
    }

  private:
    // Declared before server_ and so destroyed after it: the directory with the database outlives
    // the server object.
    cloudtest::TempDir dir_{"rovanta-http-cloud"};
    cloudtest::ServerProcess server_;
    bool ok_ = false;
    std::string error_;
};

// A loopback listener that reads one request per connection and then does what it was told.
class StubServer {
  public:
    // Reply answers at once, Hold waits for Release or the destructor, and Silent keeps the
    // connection open without an answer until the destructor runs.
    enum class Mode { Reply, Hold, Silent };

    StubServer(Mode mode, std::string reply = {}) : mode_(mode), reply_(std::move(reply)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 16);
        // Port 0 lets the system choose, so the real port has to be read back before url() can
        // name it.
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        // Started in the body because the mutex, the condition variable and the flags are declared
        // after thread_ and must exist before Run uses them.
        thread_ = std::thread([this] { Run(); });
    }
    ~StubServer() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        cv_.notify_all();
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        // Joined last: stop_ wakes a Run that is waiting with a held or silent connection, and the
        // shutdown ends a blocked accept.
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // Lets a held reply go.
    void Release() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            released_ = true;
        }
        cv_.notify_all();
    }
    // True once a request has been read completely.
    bool WaitForRequest(std::chrono::milliseconds limit) {
        std::unique_lock<std::mutex> lock(mutex_);
        // Counts from construction, so it returns at once if a request arrived before the call.
        return cv_.wait_for(lock, limit, [this] { return requests_ > 0; });
    }

  private:
    void Run() {
        while (true) {
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            std::string request;
            char buf[4096];
            // The blank line after the headers ends the reading; a body is not waited for.
            while (request.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                request.append(buf, static_cast<std::size_t>(n));
            }
            std::unique_lock<std::mutex> lock(mutex_);
            ++requests_;
            cv_.notify_all();
            // Waiting gives up the lock, so Release and the destructor can set their flags.
            if (mode_ == Mode::Hold) cv_.wait(lock, [this] { return released_ || stop_; });
            if (mode_ == Mode::Silent) cv_.wait(lock, [this] { return stop_; });
            // Released before sending, so that a slow client does not block the test's own calls.
            lock.unlock();
            if (mode_ != Mode::Silent) {
                std::size_t off = 0;
                while (off < reply_.size()) {
                    // send may take just a part, hence the offset. MSG_NOSIGNAL turns a write to a
                    // closed connection into an error return, where SIGPIPE would end the test
                    // process.
                    ssize_t n = ::send(c, reply_.data() + off, reply_.size() - off, MSG_NOSIGNAL);
                    if (n <= 0) break;
                    off += static_cast<std::size_t>(n);
                }
            }
            ::close(c);
            std::lock_guard<std::mutex> again(mutex_);
            if (stop_) return;
        }
    }

    Mode mode_;
    std::string reply_;
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool stop_ = false;
    bool released_ = false;
    int requests_ = 0;
};

// Content-Length counts the bytes of the body, 7 for {"a":1}, and Connection: close fits a stub
// that serves one request per connection.
inline std::string JsonReply(int status, const std::string& body) {
    return "HTTP/1.1 " + std::to_string(status) +
           " X\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

// True for a faulted or cancelled task as well, so the caller still has to check how it ended.
template <typename T>
bool Finished(const Task<T>& t) {
    return t.Wait(kWait);
}

}  // namespace rov::httptest
