#pragma once
// The garage's leaderboard button: the web leaderboard when the remote settings name one, else
// the game services' own list.
#include <string>

#include "platform/core/gameobject.h"

namespace rov {

class GetConnectionManager : public Component {
    ROV_COMPONENT(GetConnectionManager)
  public:
    // With useSite set to an address: opens it with "?currentUser=" and the cloud user id
    // appended ("_" when nobody is signed in) in the browser; an address that is not an http or
    // https page is refused with one log line. Otherwise activates the game services and opens
    // their leaderboard list, which needs a signed-in player.
    void ShowLeaderboard();

    // The web leaderboard's address for `site` and `userID` (percent-encoded as a query value).
    static std::string SiteAddress(const std::string& site, const std::string& userID);
};

}  // namespace rov
