#pragma once
// The fake remote configuration: server values set by the test; how every fake behaves:
// platform/services/fake.h.
#include <map>
#include <memory>
#include <string>

#include "platform/services/fake_support.h"
#include "platform/services/services.h"

namespace rov {

class FakeRemoteConfig final : public RemoteConfig, public FakeService {
  public:
    explicit FakeRemoteConfig(std::shared_ptr<FakeWorker> worker = nullptr);
    Script<Unit> settingsOutcomes;
    // A succeeding fetch activates the server values present when it completes.
    Script<Unit> fetchOutcomes;

    void SetServerValue(const std::string& key, const std::string& value);
    void ClearServerValues();

    void SetDefaults(const std::map<std::string, std::string>& defaults) override;
    Task<Unit> SetSettings(const RemoteConfigSettings& settings) override;
    Task<bool> FetchAndActivate() override;
    std::string GetString(const std::string& key) const override;

    struct State;

  private:
    std::shared_ptr<State> state_;
};

}  // namespace rov
