#pragma once
// The realtime JSON database: one tree of values addressed by slash-separated paths.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/services/task.h"

namespace rov {

class RealtimeDatabase {
  public:
    virtual ~RealtimeDatabase() = default;
    // Connection switches: the game takes the connection down while driving and brings it back
    // before it writes.
    virtual void GoOnline() = 0;
    virtual void GoOffline() = 0;
    // The value stored at `path` (an object for an inner node); null when nothing is stored there.
    // Faults on a transport failure, a refusal or an invalid path.
    virtual Task<nlohmann::json> GetValue(const std::string& path) = 0;
    // Replaces the whole subtree at `path` with `value`; a null value removes it.
    virtual Task<Unit> SetValue(const std::string& path, const nlohmann::json& value) = 0;
};

// Splits "a/b/c" into its keys; leading and trailing slashes are ignored and "" is the root.
// Refuses (nullopt) empty inner keys and keys holding . # $ [ ] or control characters.
std::optional<std::vector<std::string>> SplitDatabasePath(std::string_view path);

}  // namespace rov
