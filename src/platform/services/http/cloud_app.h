#pragma once
// The cloud app over HTTP: the backend health check. The session they share:
// platform/services/http_services.h.
#include <memory>

#include "platform/services/services.h"

namespace rov {

class HttpSession;

class HttpCloudApp final : public CloudApp {
  public:
    explicit HttpCloudApp(std::shared_ptr<HttpSession> session);
    // Available when the backend answers its health check; Unavailable for any other reply;
    // faulted when no reply came.
    Task<DependencyStatus> CheckAndFixDependencies() override;

  private:
    std::shared_ptr<HttpSession> session_;
};

}  // namespace rov
