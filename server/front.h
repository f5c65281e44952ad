#pragma once
// The connection layer in front of the routes. The HTTP library reads a request straight off the
// socket on a request thread, with a timeout per read but none for the whole request, so a client
// that sends one byte every few seconds keeps that thread as long as it likes. Here each
// connection's request is read whole first (head and body, under one deadline, within caps on the
// head and on the body the route takes), and only then handed to the library's request processing
// on an in-memory stream, under a bounded number of handler slots; the reply is written out after
// the slot is given back. A slow client costs one waiting connection thread, never a handler slot,
// and connections are capped per address and in all.
#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rov::cloud {

struct FrontLimits {
    int requestMillis = 10000;        // the whole request, head and body, from its first byte
    int keepAliveMillis = 2000;       // the wait for the next request on a kept-alive connection
    int firstByteMillis = 10000;      // the wait for the first request of a new connection
    std::size_t maxHeadBytes = 8192;  // request line and header lines together
    std::size_t maxHeaders = 64;
    int maxConnections = 256;           // open connections in all
    int maxConnectionsPerAddress = 64;  // open connections from one client address
    int handlerSlots = 32;              // requests being processed at once
    int keepAliveMaxCount = 1000;       // requests on one connection
    // Peers (a front proxy) whose connections are not capped per address: the proxy holds many
    // clients' connections and caps them per client itself.
    std::vector<std::string> trustedProxies;
};

// The largest body a request line may carry ("PUT", "/files/..."); 0 for routes that take none.
using BodyLimitFn = std::function<std::size_t(std::string_view method, std::string_view target)>;

// What the head of one request says about reading the rest of it.
struct HeadCheck {
    int status = 0;               // 0: go on; otherwise answer this at once and close
    std::string error;            // the reason, for the JSON error body and the log
    std::size_t headBytes = 0;    // bytes of the head including the blank line
    std::uint64_t bodyBytes = 0;  // Content-Length (0 when absent on a body-less method)
    bool expectContinue = false;  // the client waits for "100 Continue" before the body
    std::string method;
    std::string target;
};

// Checks a complete head (`head` ends with the blank line). Pure: the fuzzers and tests call it.
HeadCheck CheckHead(std::string_view head, const FrontLimits& limits, const BodyLimitFn& bodyLimit);

// The head without the lines the processing must not see again (Expect, which this layer answers).
std::string ForwardedHead(std::string_view head);

// Open connections per address and in all.
class ConnectionCounter {
  public:
    explicit ConnectionCounter(const FrontLimits& limits) : limits_(limits) {}
    // 0 when admitted (then Leave must follow), else the status of the refusal (503 or 429).
    int Enter(const std::string& address);
    void Leave(const std::string& address);
    int Open() const;

  private:
    const FrontLimits& limits_;
    mutable std::mutex mutex_;
    std::map<std::string, int> perAddress_;
    int open_ = 0;
};

class FrontServer : public httplib::Server {
  public:
    FrontServer(FrontLimits limits, BodyLimitFn bodyLimit);
    ~FrontServer() override;

    // The listen queue the library sets up is short; a burst of connections must queue, not fail.
    void WidenBacklog(int backlog);

    const FrontLimits& limits() const { return limits_; }

    // Runs one complete request (head and body in `request`) through the routes and returns the
    // bytes of the reply. No socket involved: the fuzzers drive the routes through this.
    std::string ProcessBuffered(const std::string& request, const std::string& remoteAddress,
                                bool closeConnection = true);

  private:
    bool process_and_close_socket(socket_t sock) override;
    bool Busy() const;
    void AcquireSlot();
    void ReleaseSlot();

    FrontLimits limits_;
    BodyLimitFn bodyLimit_;
    ConnectionCounter counter_;
    mutable std::mutex slotMutex_;
    std::condition_variable slotFree_;
    int slotsInUse_ = 0;
    int slotWaiters_ = 0;
};

}  // namespace rov::cloud
