#pragma once
// The fake game services (sign-in, achievements, leaderboards); how every fake behaves:
// platform/services/fake.h.
#include <memory>
#include <string>
#include <vector>

#include "platform/services/fake_support.h"
#include "platform/services/services.h"

namespace rov {

class FakeGameServices final : public GameServices, public FakeService {
  public:
    explicit FakeGameServices(std::shared_ptr<FakeWorker> worker = nullptr);

    // Authenticate: the value is the server auth code handed out.
    Script<std::string> authenticateOutcomes{Outcome<std::string>::Ok("game-auth-code")};
    Script<Unit> achievementOutcomes;

    void SetUser(std::string id, std::string name);
    // Signs in at once, as if an earlier start of this process had done it.
    void SetAuthenticated(bool authenticated, std::string authCode = "game-auth-code");
    std::vector<std::string> UnlockedAchievements() const;

    void Activate(const GameServicesConfig& config) override;
    Task<std::string> Authenticate() override;
    bool IsAuthenticated() const override;
    std::string ServerAuthCode() const override;
    std::string UserId() const override;
    std::string UserName() const override;
    void SignOut() override;
    // Faults with "not signed in" unless authenticated when the call completes.
    Task<Unit> UnlockAchievement(const std::string& achievementId) override;
    void ShowLeaderboards() override;

    struct State;

  private:
    std::shared_ptr<State> state_;
};

}  // namespace rov
