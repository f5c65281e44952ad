#pragma once
// The fake analytics: every logged event kept for the test; how every fake behaves: platform/services/fake.h.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/services/fake_support.h"
#include "platform/services/services.h"

namespace rov {

class FakeAnalytics final : public Analytics, public FakeService {
  public:
    explicit FakeAnalytics(std::shared_ptr<FakeWorker> worker = nullptr);
    void LogEvent(const std::string& name, const nlohmann::json& parameters) override;
    std::vector<FakeCall> Events() const { return Calls().Of("LogEvent"); }
};

}  // namespace rov
