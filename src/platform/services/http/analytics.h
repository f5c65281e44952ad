#pragma once
// Analytics over HTTP. The session they share: platform/services/http_services.h.
#include <memory>
#include <string>

#include "platform/services/services.h"

namespace rov {

class HttpSession;

class HttpAnalytics final : public Analytics {
  public:
    explicit HttpAnalytics(std::shared_ptr<HttpSession> session);
    // Fire and forget: a refused or lost event is logged (one line) and dropped.
    void LogEvent(const std::string& name, const nlohmann::json& parameters) override;
    // The same, with a task that finishes once the backend stored the event (or faults).
    Task<Unit> Send(const std::string& name, const nlohmann::json& parameters);

  private:
    std::shared_ptr<HttpSession> session_;
};

}  // namespace rov
