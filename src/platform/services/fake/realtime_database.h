#pragma once
// The fake realtime database: its data in memory, readable by the test; how every fake behaves:
// platform/services/fake.h.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/services/fake_support.h"
#include "platform/services/services.h"

namespace rov {

class FakeRealtimeDatabase final : public RealtimeDatabase, public FakeService {
  public:
    explicit FakeRealtimeDatabase(std::shared_ptr<FakeWorker> worker = nullptr);
    // A failed or cancelled outcome stands for the backend refusing or losing the call (a failed
    // write changes nothing); a succeeding one lets the in-memory tree answer.
    Script<Unit> getOutcomes;
    Script<Unit> setOutcomes;

    // Direct access for tests: no call is recorded, no delay.
    void Seed(const std::string& path, const nlohmann::json& value);
    nlohmann::json Peek(const std::string& path) const;
    bool IsOnline() const;

    // Recorded with the connection state ("online") at the time of the call. Writes apply whether
    // online or not; tests assert on the recorded state.
    void GoOnline() override;
    void GoOffline() override;
    Task<nlohmann::json> GetValue(const std::string& path) override;
    Task<Unit> SetValue(const std::string& path, const nlohmann::json& value) override;

    struct State;

  private:
    std::shared_ptr<State> state_;
};

}  // namespace rov
