#pragma once
// The fake cloud app (its dependency check); how every fake behaves: platform/services/fake.h.
#include <memory>

#include "platform/services/fake_support.h"
#include "platform/services/services.h"

namespace rov {

class FakeCloudApp final : public CloudApp, public FakeService {
  public:
    explicit FakeCloudApp(std::shared_ptr<FakeWorker> worker = nullptr);
    Script<DependencyStatus> checkOutcomes{Outcome<DependencyStatus>::Ok(DependencyStatus::Available)};
    Task<DependencyStatus> CheckAndFixDependencies() override;
};

}  // namespace rov
