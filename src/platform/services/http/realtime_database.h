#pragma once
// The realtime database over HTTP. The session they share: platform/services/http_services.h.
#include <memory>
#include <string>

#include "platform/services/services.h"

namespace rov {

class HttpSession;

// Calls go out one at a time, in the order they were made, as over one connection: a read after
// a write sees it. GoOffline holds calls made meanwhile and GoOnline sends them. At most
// maxQueuedDatabaseCalls wait; more fault at once. Writing null is sent as asked (the backend
// refuses deletes).
class HttpRealtimeDatabase final : public RealtimeDatabase {
  public:
    explicit HttpRealtimeDatabase(std::shared_ptr<HttpSession> session);
    ~HttpRealtimeDatabase() override;
    void GoOnline() override;
    void GoOffline() override;
    Task<nlohmann::json> GetValue(const std::string& path) override;
    Task<Unit> SetValue(const std::string& path, const nlohmann::json& value) override;

    struct Queue;

  private:
    std::shared_ptr<HttpSession> session_;
    std::shared_ptr<Queue> queue_;
};

}  // namespace rov
