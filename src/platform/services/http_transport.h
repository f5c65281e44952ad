#pragma once
// HTTP over libcurl for the http services: a bounded pool of worker threads, each with its own
// curl handle (so kept-alive connections are reused), taking calls from one bounded queue.
// A call's completion runs on the worker that performed it, so a slow completion (a file write)
// holds up only that worker. Every call has a connect and a total time-out, a bound on the reply
// body and headers, and TLS verification for https. Only http and https are spoken; redirects
// are not followed (a bearer token must never travel to another address).
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/services/http.h"

namespace rov {

struct HttpTransportOptions {
    std::chrono::milliseconds connectTimeout{3000};
    std::chrono::milliseconds requestTimeout{8000};  // whole call: connect, send, wait, receive
    std::size_t maxReplyBytes = 256 * 1024;
    std::size_t maxReplyHeaderBytes = 32 * 1024;
    int workerThreads = 4;
    std::size_t maxQueuedCalls = 256;  // beyond this a call fails at once
    std::string caFile;                // extra trust for https (a private CA); empty: the system's
};

struct HttpCall {
    std::string method = "GET";
    std::string url;
    HttpHeaders headers;
    std::string body;
    std::chrono::milliseconds timeout{0};         // zero: the transport's requestTimeout
    std::chrono::milliseconds connectTimeout{0};  // zero: the transport's connectTimeout
    std::size_t maxReplyBytes = 0;                // zero: the transport's maxReplyBytes
};

struct HttpResult {
    // False when no complete reply arrived (no connection, time-out, reply too large...); `error`
    // then says why. True for any reply, whatever its status.
    bool replied = false;
    std::string error;
    bool tooLarge = false;  // the reply body passed the bound
    int status = 0;
    std::string body;
    HttpHeaders headers;  // names as sent; the last reply's only (no interim replies)
};

class HttpTransport {
  public:
    using Done = std::function<void(HttpResult)>;

    explicit HttpTransport(HttpTransportOptions options = {});
    // Stops the workers: queued calls are dropped and calls in flight aborted without running
    // their completions (tasks they would finish end cancelled).
    ~HttpTransport();
    HttpTransport(const HttpTransport&) = delete;
    HttpTransport& operator=(const HttpTransport&) = delete;

    // Queues `call`; `done` runs once on a worker thread with the outcome. A call refused before
    // it is queued (full queue, stopped transport, header with a line break) runs `done` at once on
    // this thread with the reason.
    void Submit(HttpCall call, Done done);

    const HttpTransportOptions& Options() const { return options_; }

  private:
    struct Inner;
    HttpTransportOptions options_;
    std::shared_ptr<Inner> inner_;
};

// "GET http://host:port/path" without the query: what a log line may say about a call.
std::string DescribeCall(const std::string& method, const std::string& url);

// Why a call may not be sent as it is (a line break in the method, URL or a header, which would
// forge another request line or header; an empty or ':'-bearing header name), or "" when it may.
// Both transports refuse such a call before it leaves.
std::string RefusalOf(const HttpCall& call);

}  // namespace rov
