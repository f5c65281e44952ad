#pragma once
// The operator's settings, read from a JSON file at start. Anything unknown or out of range is
// refused, so a typo cannot silently fall back to a default.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace rov::cloud {

struct Config {
    // Remote configuration served at GET /config (only the keys the game knows).
    std::map<std::string, std::string> remoteConfig;
    int authCodeSeconds = 300;            // a game-services auth code is redeemable this long
    int tokenSeconds = 3600;              // id tokens and game-services session tokens live this long
    std::int64_t clockOffsetSeconds = 0;  // moves GET /time (until an operator sets it through /admin/clock)
    std::string operatorToken;            // empty: the /admin endpoints are closed
    std::vector<std::string> achievements{"achievement_oopsie"};
    int workerThreads = 32;  // request threads (and at most as many database connections)
};

// The keys GET /config may carry.
const std::vector<std::string>& RemoteConfigKeys();

// Reads and checks a config file; on failure returns nullopt and sets `error`.
std::optional<Config> LoadConfig(const std::string& path, std::string& error);
// The same checks on JSON text (for the file's content).
std::optional<Config> ParseConfig(const std::string& text, std::string& error);

}  // namespace rov::cloud
