#pragma once
// Invitation links on the desktop: long links are composed locally (no shortening service), and
// the link the program was started with (--link) is the one "received". A long link is opened
// the way a phone's link service opens it: the game receives the deep link it carries.
#include <string>

#include "platform/services/links.h"

namespace rov::app {

class LaunchInvitationLinks final : public InvitationLinks {
  public:
    std::string BuildLongLink(const LongLinkParameters& parameters) const override;
    int SubscribeReceived(Handler handler) override;
    void UnsubscribeReceived(int token) override;

    // Hands `url` to the subscribers (kept for the first one when none has subscribed yet).
    void Receive(const std::string& url);

    // The deep link a received address stands for: the decoded "link" parameter of a long link,
    // else the address itself.
    static std::string DeepLinkOf(const std::string& url);

  private:
    LinkEventHub hub_;
};

}  // namespace rov::app
