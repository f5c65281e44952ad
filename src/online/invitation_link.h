#pragma once
// The invitation link a signed-in player shares: a deep link to the store page that names the
// inviter ("/&invitedby=<id>"), wrapped in the long form of the link domain with the Android
// parameters as its query. The addresses come from assets/online.json ("invitationLink").
#include <string>

#include "platform/services/links.h"

namespace rov {

class InvitationLink {
  public:
    // Oldest application version code that understands the link.
    static constexpr int kMinimumVersion = 67;

    // The parts of the link for `inviterUserID`.
    static LongLinkParameters CreateDynamicLinkComponents(const std::string& inviterUserID);
    // The long link for those parts, as the link service builds it (composed here when the service
    // builds none, e.g. the offline one). No shortening service is asked.
    static std::string CreateAndDisplayLongLink(const std::string& inviterUserID);
};

}  // namespace rov
