#pragma once
// The game services over HTTP: sign-in with the device account, achievements. The session they share:
// platform/services/http_services.h.
#include <memory>
#include <mutex>
#include <string>

#include "platform/services/services.h"

namespace rov {

class HttpSession;

class HttpGameServices final : public GameServices {
  public:
    explicit HttpGameServices(std::shared_ptr<HttpSession> session);
    void Activate(const GameServicesConfig& config) override;
    // Registers the device once (then keeps the account file), signs in with it and succeeds with
    // a fresh one-time server auth code (empty when none was asked for). A call while one is under
    // way returns that one's task. A stored account the backend refuses is kept, not replaced: the
    // task faults and the log line names the file to remove for a new account.
    Task<std::string> Authenticate() override;
    bool IsAuthenticated() const override;
    std::string ServerAuthCode() const override;
    std::string UserId() const override;    // the device account id
    std::string UserName() const override;  // its display name
    void SignOut() override;
    Task<Unit> UnlockAchievement(const std::string& achievementId) override;
    // Opens the backend's leaderboard page (the cloud user's rows marked) in the installed browser.
    void ShowLeaderboards() override;

  private:
    std::shared_ptr<HttpSession> session_;
    mutable std::mutex mutex_;
    GameServicesConfig config_;
};

}  // namespace rov
