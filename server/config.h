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
    int workerThreads = 32;  // requests processed at once (and at most as many database connections)

    // The connection layer (see front.h).
    int requestMillis = 10000;          // reading one whole request, head and body
    int keepAliveMillis = 2000;         // an idle kept-alive connection (closed early when busy)
    int maxConnections = 256;           // open connections in all
    int maxConnectionsPerAddress = 64;  // open connections from one address
    int maxHeaderCount = 64;
    int maxHeaderBytes = 8192;  // request line and headers together
    // Front proxies: their connections are not capped per address, and for requests they pass on
    // the client's address is their X-Real-IP header.
    std::vector<std::string> trustedProxies;

    // New accounts per client address within the window; 0 turns the limit off.
    int registrationsPerAddress = 10;
    int registrationWindowSeconds = 600;

    // Plausible score rows: coins and distances from 0 up to these.
    std::int64_t maxScoreCoins = 1000000000;
    std::int64_t maxScoreDistance = 1000000;
};

// The keys GET /config may carry.
const std::vector<std::string>& RemoteConfigKeys();

// Reads and checks a config file; on failure returns nullopt and sets `error`.
std::optional<Config> LoadConfig(const std::string& path, std::string& error);
// The same checks on JSON text (for the file's content).
std::optional<Config> ParseConfig(const std::string& text, std::string& error);

}  // namespace rov::cloud
