#pragma once
// The cloud backend's application object (prerequisite check) and its authentication.
#include <optional>
#include <string>

#include "platform/services/task.h"

namespace rov {

enum class DependencyStatus { Available, Unavailable };

class CloudApp {
  public:
    virtual ~CloudApp() = default;
    // Checks (and where it can, repairs) what the backend's client needs on this device. A faulted
    // task means the check itself failed, which callers treat like Unavailable.
    virtual Task<DependencyStatus> CheckAndFixDependencies() = 0;
};

struct CloudUser {
    std::string userId;
    std::string displayName;
    bool operator==(const CloudUser&) const = default;
};

class CloudAuth {
  public:
    virtual ~CloudAuth() = default;
    // Exchanges a game-services server auth code for a cloud account; succeeds with that account,
    // which also becomes CurrentUser().
    virtual Task<CloudUser> SignInWithServerAuthCode(const std::string& serverAuthCode) = 0;
    virtual std::optional<CloudUser> CurrentUser() const = 0;
    // The signed-in user's access token for backend calls; empty when signed out.
    virtual std::string Token() const = 0;
    virtual void SignOut() = 0;
};

}  // namespace rov
