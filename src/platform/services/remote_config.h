#pragma once
// Remote configuration: string values by key, fetched from the backend over local defaults.
#include <chrono>
#include <map>
#include <string>

#include "platform/services/task.h"

namespace rov {

struct RemoteConfigSettings {
    std::chrono::milliseconds minimumFetchInterval{0};
    std::chrono::milliseconds fetchTimeout{0};  // zero: the implementation's own limit
};

class RemoteConfig {
  public:
    virtual ~RemoteConfig() = default;
    // Local values used for keys the active configuration lacks. Kept even when the service is
    // unavailable, so readers always see them.
    virtual void SetDefaults(const std::map<std::string, std::string>& defaults) = 0;
    virtual Task<Unit> SetSettings(const RemoteConfigSettings& settings) = 0;
    // Fetches the backend's values and makes them active; true when fetched values were activated.
    // On failure the active values (or the defaults) stay.
    virtual Task<bool> FetchAndActivate() = 0;
    // The active value, else the default, else "".
    virtual std::string GetString(const std::string& key) const = 0;
};

}  // namespace rov
