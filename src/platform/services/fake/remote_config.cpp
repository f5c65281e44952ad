/*
 * Models remote settings as three maps: defaults set by the client, server values set by the test,
 * and the active values that readers see. Server values stay invisible until a successful
 * FetchAndActivate copies them over. GetString then looks in the active map first and the defaults
 * second.
 */
#include "platform/services/fake/remote_config.h"

#include <mutex>
#include <utility>

namespace rov {

struct FakeRemoteConfig::State {
    mutable std::mutex mutex;
    std::map<std::string, std::string> defaults;
    std::map<std::string, std::string> server;
    std::map<std::string, std::string> active;
    bool activated = false;
};

FakeRemoteConfig::FakeRemoteConfig(std::shared_ptr<FakeWorker> worker)
    : FakeService(std::move(worker)), state_(std::make_shared<State>()) {}

void FakeRemoteConfig::SetServerValue(const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->server[key] = value;
}

void FakeRemoteConfig::ClearServerValues() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->server.clear();
}

void FakeRemoteConfig::SetDefaults(const std::map<std::string, std::string>& defaults) {
    Record("SetDefaults", {{"defaults", defaults}});
    std::lock_guard<std::mutex> lock(state_->mutex);
    // Replaces the whole map; defaults from an earlier call are not merged in.
    state_->defaults = defaults;
}

Task<Unit> FakeRemoteConfig::SetSettings(const RemoteConfigSettings& settings) {
    Record("SetSettings", {{"minimumFetchIntervalMs", settings.minimumFetchInterval.count()},
                           {"fetchTimeoutMs", settings.fetchTimeout.count()}});
    auto outcome = settingsOutcomes.Next();
    // The settings are recorded but not stored, so the fetch interval has no effect on
    // FetchAndActivate.
    return Later<Unit>([outcome] { return outcome; });
}

Task<bool> FakeRemoteConfig::FetchAndActivate() {
    Record("FetchAndActivate");
    auto gate = fetchOutcomes.Next();
    return Later<bool>([s = state_, gate]() -> Outcome<bool> {
        // A failed fetch keeps the values activated earlier, so readers carry on with those.
        if (!gate.ok()) return Outcome<bool>{gate.status, false, gate.error};
        std::lock_guard<std::mutex> lock(s->mutex);
        // Must be worked out before the copy below, which makes the two maps equal. The first
        // activation counts as a change even with no server values; a second with the same values
        // gives false.
        bool changed = !s->activated || s->active != s->server;
        // A full copy, so a key cleared on the server leaves the active map too and falls back to
        // its default.
        s->active = s->server;
        s->activated = true;
        return Outcome<bool>::Ok(changed);
    });
}

std::string FakeRemoteConfig::GetString(const std::string& key) const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (auto it = state_->active.find(key); it != state_->active.end()) return it->second;
    if (auto it = state_->defaults.find(key); it != state_->defaults.end()) return it->second;
    // A key found in neither map gives an empty string, not an error.
    return {};
}

}  // namespace rov
