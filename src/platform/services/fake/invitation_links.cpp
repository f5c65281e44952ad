/*
 * Passes received links to subscribers through an event hub and builds long links with
 * ComposeLongLink. Receive only raises the event and is not recorded, as it stands for the outside
 * world, whereas the calls made by the client are. Building a link gives its result directly, with
 * no scripted outcome or task.
 */
#include "platform/services/fake/invitation_links.h"

#include <utility>

namespace rov {

FakeInvitationLinks::FakeInvitationLinks(std::shared_ptr<FakeWorker> worker)
    : FakeService(std::move(worker)) {}

void FakeInvitationLinks::Receive(std::string deepLink) {
    hub_.Raise(std::move(deepLink));
}

std::string FakeInvitationLinks::BuildLongLink(const LongLinkParameters& p) const {
    Core()->calls.Record("BuildLongLink", {{"domainUriPrefix", p.domainUriPrefix},
                                           {"link", p.link},
                                           {"packageName", p.packageName},
                                           {"fallbackUrl", p.fallbackUrl},
                                           {"minimumVersion", p.minimumVersion}});
    return ComposeLongLink(p);
}

int FakeInvitationLinks::SubscribeReceived(Handler handler) {
    Record("SubscribeReceived");
    // The hub's token is returned unchanged; the caller must keep it, since UnsubscribeReceived
    // finds the handler by it.
    return hub_.Subscribe(std::move(handler));
}

void FakeInvitationLinks::UnsubscribeReceived(int token) {
    Record("UnsubscribeReceived", {{"token", token}});
    hub_.Unsubscribe(token);
}

}  // namespace rov
