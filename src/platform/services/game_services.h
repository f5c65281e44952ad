#pragma once
// The phone's game-services account: sign-in (with a server auth code for the cloud backend),
// achievements and the leaderboard list.
#include <string>

#include "platform/services/task.h"

namespace rov {

struct GameServicesConfig {
    bool requestServerAuthCode = true;
    bool forceRefresh = false;  // ask for a fresh auth code even when one is cached
};

class GameServices {
  public:
    virtual ~GameServices() = default;
    // Configures the client and makes it the active platform. Cheap; calling it again is harmless.
    virtual void Activate(const GameServicesConfig& config) = 0;
    // Signs the local user in. Succeeds with the server auth code (empty when none was requested);
    // faults when the user could not be signed in.
    virtual Task<std::string> Authenticate() = 0;
    virtual bool IsAuthenticated() const = 0;
    // The auth code of the last successful sign-in; empty before one.
    virtual std::string ServerAuthCode() const = 0;
    virtual std::string UserId() const = 0;
    virtual std::string UserName() const = 0;
    virtual void SignOut() = 0;
    virtual Task<Unit> UnlockAchievement(const std::string& achievementId) = 0;
    // Opens the platform's list of leaderboards (no effect when unavailable).
    virtual void ShowLeaderboards() = 0;
};

}  // namespace rov
