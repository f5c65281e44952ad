#pragma once
// The fake share sheet; how every fake behaves: platform/services/fake.h.
#include <atomic>
#include <memory>

#include "platform/services/fake_support.h"
#include "platform/services/services.h"

namespace rov {

class FakeShareService final : public ShareService, public FakeService {
  public:
    explicit FakeShareService(std::shared_ptr<FakeWorker> worker = nullptr);
    void SetResult(bool opened) { opened_.store(opened); }
    bool Share(const ShareRequest& request) override;

  private:
    std::atomic<bool> opened_{true};
};

}  // namespace rov
