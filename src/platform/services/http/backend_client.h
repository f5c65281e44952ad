#pragma once
// A plain HTTP client against the backend. The session they share: platform/services/http_services.h.
#include <memory>

#include "platform/services/services.h"

namespace rov {

class HttpSession;

// Any reply completes the task. A URL starting with "/" is taken relative to the backend
// ("/time"); others are sent as they are. No credentials are added.
class HttpBackendClient final : public HttpClient {
  public:
    explicit HttpBackendClient(std::shared_ptr<HttpSession> session);
    Task<HttpResponse> Send(const HttpRequest& request) override;

  private:
    std::shared_ptr<HttpSession> session_;
};

}  // namespace rov
