#pragma once
// The fake browser: the addresses it was asked to open; how every fake behaves: platform/services/fake.h.
#include <atomic>
#include <memory>
#include <string>

#include "platform/services/fake_support.h"
#include "platform/services/services.h"

namespace rov {

class FakeBrowser final : public Browser, public FakeService {
  public:
    explicit FakeBrowser(std::shared_ptr<FakeWorker> worker = nullptr);
    void SetResult(bool opened) { opened_.store(opened); }
    bool OpenUrl(const std::string& url) override;

  private:
    std::atomic<bool> opened_{true};
};

}  // namespace rov
