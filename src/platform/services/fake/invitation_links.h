#pragma once
// The fake invitation links: the test delivers a received link; how every fake behaves:
// platform/services/fake.h.
#include <memory>
#include <string>

#include "platform/services/fake_support.h"
#include "platform/services/services.h"

namespace rov {

class FakeInvitationLinks final : public InvitationLinks, public FakeService {
  public:
    explicit FakeInvitationLinks(std::shared_ptr<FakeWorker> worker = nullptr);
    // A deep link arriving (from any thread); handlers run at the next drain.
    void Receive(std::string deepLink);

    std::string BuildLongLink(const LongLinkParameters& parameters) const override;
    int SubscribeReceived(Handler handler) override;
    void UnsubscribeReceived(int token) override;

  private:
    LinkEventHub hub_;
};

}  // namespace rov
