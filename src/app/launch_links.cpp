/*
 * Composes invitation links and passes received addresses to subscribers through one hub, after
 * reducing each to the deep link it carries.
 */
#include "app/launch_links.h"

#include "online/dynamic_link.h"

namespace rov::app {

std::string LaunchInvitationLinks::BuildLongLink(const LongLinkParameters& parameters) const {
    return ComposeLongLink(parameters);
}

int LaunchInvitationLinks::SubscribeReceived(Handler handler) {
    return hub_.Subscribe(std::move(handler));
}

void LaunchInvitationLinks::UnsubscribeReceived(int token) {
    hub_.Unsubscribe(token);
}

void LaunchInvitationLinks::Receive(const std::string& url) {
    hub_.Raise(DeepLinkOf(url));
}

std::string LaunchInvitationLinks::DeepLinkOf(const std::string& url) {
    const auto params = GetParams(url);
    if (!params) return url;
    const auto it = params->find("link");
    // An address whose "link" parameter is absent or empty goes on unchanged, so subscribers still
    // get something.
    return it == params->end() || it->second.empty() ? url : it->second;
}

}  // namespace rov::app
