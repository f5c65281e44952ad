#pragma once
// An HTTP client. Any reply, whatever its status, completes the task; only a transport failure
// (no connection, time-out, bad address) faults it, with the transport's error text.
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "platform/services/task.h"

namespace rov {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    HttpHeaders headers;
    std::string body;
    std::chrono::milliseconds timeout{10000};
};

struct HttpResponse {
    int status = 0;
    std::string body;
    HttpHeaders headers;
    bool Ok() const { return status >= 200 && status < 300; }
};

class HttpClient {
  public:
    virtual ~HttpClient() = default;
    virtual Task<HttpResponse> Send(const HttpRequest& request) = 0;

    Task<HttpResponse> Get(const std::string& url) {
        HttpRequest request;
        request.url = url;
        return Send(request);
    }
};

}  // namespace rov
