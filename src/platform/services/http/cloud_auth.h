#pragma once
// The cloud sign-in over HTTP. The session they share: platform/services/http_services.h.
#include <memory>
#include <optional>
#include <string>

#include "platform/services/services.h"

namespace rov {

class HttpSession;

class HttpCloudAuth final : public CloudAuth {
  public:
    explicit HttpCloudAuth(std::shared_ptr<HttpSession> session);
    Task<CloudUser> SignInWithServerAuthCode(const std::string& serverAuthCode) override;
    std::optional<CloudUser> CurrentUser() const override;
    std::string Token() const override;
    void SignOut() override;

  private:
    std::shared_ptr<HttpSession> session_;
};

}  // namespace rov
