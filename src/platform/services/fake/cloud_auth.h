#pragma once
// The fake cloud sign-in; how every fake behaves: platform/services/fake.h.
#include <memory>
#include <optional>
#include <string>

#include "platform/services/fake_support.h"
#include "platform/services/services.h"

namespace rov {

class FakeCloudAuth final : public CloudAuth, public FakeService {
  public:
    explicit FakeCloudAuth(std::shared_ptr<FakeWorker> worker = nullptr);
    // A succeeding sign-in makes its value the current user. An empty auth code always faults.
    Script<CloudUser> signInOutcomes{Outcome<CloudUser>::Ok(CloudUser{"cloud-user-1", "Player One"})};

    Task<CloudUser> SignInWithServerAuthCode(const std::string& serverAuthCode) override;
    std::optional<CloudUser> CurrentUser() const override;
    std::string Token() const override;  // "token-" + user id while signed in
    void SignOut() override;

    struct State;

  private:
    std::shared_ptr<State> state_;
};

}  // namespace rov
