/*
 * Builds the link a player shares by filling in the link parameters from the settings and the
 * inviter's id, then turning them into one address.
 */
#include "online/invitation_link.h"

#include "online/online_settings.h"
#include "platform/services/services.h"

namespace rov {

LongLinkParameters InvitationLink::CreateDynamicLinkComponents(const std::string& inviterUserID) {
    const InvitationLinkSettings& s = OnlineSettings::Get().invitationLink;
    LongLinkParameters p;
    p.domainUriPrefix = s.domainUriPrefix;
    // No '?' is needed before the parameter, because GetParams() also starts a name at '&'.
    p.link = s.storePage + "/&invitedby=" + inviterUserID;
    p.packageName = s.packageName;
    p.fallbackUrl = s.storePage;
    p.minimumVersion = kMinimumVersion;
    return p;
}

std::string InvitationLink::CreateAndDisplayLongLink(const std::string& inviterUserID) {
    const LongLinkParameters p = CreateDynamicLinkComponents(inviterUserID);
    std::string link;
    if (auto links = Services::Get().links) link = links->BuildLongLink(p);
    return link.empty() ? ComposeLongLink(p) : link;
}

}  // namespace rov
