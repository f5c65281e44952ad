/*
 * Turns the settings file into a checked Config. LoadConfig reads a bounded amount of text and
 * passes it to ParseConfig, which first refuses unknown keys and then overwrites the defaults of a
 * fresh Config with the values that are present and in range. The first failure sets the error
 * text and returns nullopt, so a caller does not see a half-filled Config.
 */
#include "config.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <limits>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "input.h"

namespace rov::cloud {

namespace {

constexpr std::size_t kMaxConfigBytes = 1 << 20;
// Twenty years of 366 days, 632448000 seconds, allowed in either direction.
constexpr std::int64_t kMaxClockOffset = 20LL * 366 * 24 * 3600;

// Reads an optional integer; both bounds are inclusive. An absent key is a success that leaves
// `out` alone, so callers put the default there first. `out` is also unchanged on failure.
bool ReadInt(const Json& j, const char* key, std::int64_t lo, std::int64_t hi, std::int64_t& out,
             std::string& error) {
    if (!j.contains(key)) return true;
    const Json& v = j.at(key);
    // An unsigned value past the int64 range would wrap to a negative one when read as int64.
    constexpr auto kInt64Max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    const bool wraps = v.is_number_unsigned() && v.get<std::uint64_t>() > kInt64Max;
    // The order matters: the type and wrap tests come before the int64 reads, which therefore see
    // integers that fit. A value such as 5.0 or "5" is refused, not converted.
    if (!v.is_number_integer() || wraps || v.get<std::int64_t>() < lo || v.get<std::int64_t>() > hi) {
        error = fmt::format("config: \"{}\" must be an integer from {} to {}", key, lo, hi);
        return false;
    }
    out = v.get<std::int64_t>();
    return true;
}

// The cast in the loop is needed because isalnum is undefined for negative char values.
bool IsAchievementId(const std::string& s) {
    if (s.empty() || s.size() > 64) return false;
    for (char c : s) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) return false;
    }
    return true;
}

bool IsIpAddress(const std::string& s) {
    unsigned char buf[sizeof(in6_addr)];
    return inet_pton(AF_INET, s.c_str(), buf) == 1 || inet_pton(AF_INET6, s.c_str(), buf) == 1;
}

}  // namespace

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. ParseConfig uses the list to decide which remoteConfig keys it accepts.
const std::vector<std::string>& RemoteConfigKeys() {
    static const std::vector<std::string> keys{
        "version_control_code", "version_control_code2", "useDaily", "useReferral", "useSite", "useAds"};
    return keys;
}

std::optional<Config> ParseConfig(const std::string& text, std::string& error) {
    // With exceptions turned off, bad JSON comes back as a discarded value, which the next test
    // catches together with valid JSON that is not an object.
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "config: not a JSON object";
        return std::nullopt;
    }
    // Each key read further down must also be listed here, or a file that uses it is refused
    // before the value is looked at.
    static const std::vector<std::string> known{"remoteConfig",
                                                "authCodeSeconds",
                                                "tokenSeconds",
                                                "clockOffsetSeconds",
                                                "operatorToken",
                                                "achievements",
                                                "workerThreads",
                                                "requestMillis",
                                                "keepAliveMillis",
                                                "maxConnections",
                                                "maxConnectionsPerAddress",
                                                "maxHeaderCount",
                                                "maxHeaderBytes",
                                                "trustedProxies",
                                                "registrationsPerAddress",
                                                "registrationWindowSeconds",
                                                "maxScoreCoins",
                                                "maxScoreDistance"};
    for (const auto& [key, value] : j.items()) {
        if (std::find(known.begin(), known.end(), key) == known.end()) {
            error = fmt::format("config: unknown key \"{}\"", key);
            return std::nullopt;
        }
    }
    Config c;
    // ReadInt writes an int64 while most fields are int, so `n` carries the value across. It
    // starts as the default, which an absent key then writes back unchanged; the upper bounds fit
    // an int, so the casts lose nothing.
    std::int64_t n = c.authCodeSeconds;
    // "Within minutes": at most ten.
    if (!ReadInt(j, "authCodeSeconds", 1, 600, n, error)) return std::nullopt;
    c.authCodeSeconds = static_cast<int>(n);
    n = c.tokenSeconds;
    if (!ReadInt(j, "tokenSeconds", 1, 7 * 24 * 3600, n, error)) return std::nullopt;
    c.tokenSeconds = static_cast<int>(n);
    // This field is already 64-bit and needs no detour through `n`; it holds its own default.
    if (!ReadInt(j, "clockOffsetSeconds", -kMaxClockOffset, kMaxClockOffset, c.clockOffsetSeconds, error))
        return std::nullopt;
    n = c.workerThreads;
    if (!ReadInt(j, "workerThreads", 1, 256, n, error)) return std::nullopt;
    c.workerThreads = static_cast<int>(n);
    struct IntSetting {
        const char* key;
        int* field;
        std::int64_t lo, hi;
    };
    // The rows point into `c`, so they must not outlive it. A new int setting needs a row here and
    // its name in `known`.
    const IntSetting ints[] = {
        {"requestMillis", &c.requestMillis, 100, 600000},
        {"keepAliveMillis", &c.keepAliveMillis, 0, 600000},
        {"maxConnections", &c.maxConnections, 1, 4096},
        {"maxConnectionsPerAddress", &c.maxConnectionsPerAddress, 1, 4096},
        {"maxHeaderCount", &c.maxHeaderCount, 4, 1000},
        {"maxHeaderBytes", &c.maxHeaderBytes, 256, 65536},
        {"registrationsPerAddress", &c.registrationsPerAddress, 0, 1000000},
        {"registrationWindowSeconds", &c.registrationWindowSeconds, 1, 7 * 24 * 3600},
    };
    for (const auto& s : ints) {
        n = *s.field;
        if (!ReadInt(j, s.key, s.lo, s.hi, n, error)) return std::nullopt;
        *s.field = static_cast<int>(n);
    }
    if (!ReadInt(j, "maxScoreCoins", 0, std::numeric_limits<std::int64_t>::max(), c.maxScoreCoins, error))
        return std::nullopt;
    // The field is 64-bit, but the bound keeps the distance within 32 bits.
    if (!ReadInt(j, "maxScoreDistance", 0, std::numeric_limits<std::int32_t>::max(), c.maxScoreDistance,
                 error))
        return std::nullopt;
    if (j.contains("trustedProxies")) {
        const Json& t = j.at("trustedProxies");
        if (!t.is_array() || t.size() > 64) {
            error = "config: \"trustedProxies\" must be a list of at most 64 IP addresses";
            return std::nullopt;
        }
        // Addresses are stored as written, not in a normal form: "::1" and "0:0:0:0:0:0:0:1"
        // remain two different strings.
        for (const auto& a : t) {
            if (!a.is_string() || !IsIpAddress(a.get<std::string>())) {
                error = "config: \"trustedProxies\" entries are IP addresses such as \"127.0.0.1\"";
                return std::nullopt;
            }
            c.trustedProxies.push_back(a.get<std::string>());
        }
    }

    if (j.contains("operatorToken")) {
        const Json& t = j.at("operatorToken");
        // The string test must come first, since get_ref throws on another type.
        if (!t.is_string() || t.get_ref<const std::string&>().size() < 16 ||
            !IsCleanText(t.get_ref<const std::string&>(), 256) ||
            t.get_ref<const std::string&>().find(' ') != std::string::npos) {
            error =
                "config: \"operatorToken\" must be a string of 16 to 256 printable characters without spaces";
            return std::nullopt;
        }
        c.operatorToken = t.get<std::string>();
    }
    if (j.contains("achievements")) {
        const Json& a = j.at("achievements");
        if (!a.is_array() || a.size() > 100) {
            error = "config: \"achievements\" must be a list of at most 100 ids";
            return std::nullopt;
        }
        // The file's list replaces the default id and does not extend it; an empty list leaves no
        // achievements. Order and duplicates are kept.
        c.achievements.clear();
        for (const auto& id : a) {
            if (!id.is_string() || !IsAchievementId(id.get<std::string>())) {
                error = "config: achievement ids are 1-64 characters of A-Z a-z 0-9 _ - .";
                return std::nullopt;
            }
            c.achievements.push_back(id.get<std::string>());
        }
    }
    if (j.contains("remoteConfig")) {
        const Json& r = j.at("remoteConfig");
        if (!r.is_object()) {
            error = "config: \"remoteConfig\" must be an object";
            return std::nullopt;
        }
        const auto& keys = RemoteConfigKeys();
        // Keys left out of the file are simply absent from the map. The 512 limit counts bytes, so
        // 300 two-byte UTF-8 letters, 600 bytes, are too long.
        for (const auto& [key, value] : r.items()) {
            if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
                error = fmt::format("config: unknown remoteConfig key \"{}\"", key);
                return std::nullopt;
            }
            if (!value.is_string() || value.get_ref<const std::string&>().size() > 512) {
                error = fmt::format("config: remoteConfig \"{}\" must be a string of at most 512 bytes", key);
                return std::nullopt;
            }
            c.remoteConfig[key] = value.get<std::string>();
        }
    }
    return c;
}

std::optional<Config> LoadConfig(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = fmt::format("config: cannot read {}", path);
        return std::nullopt;
    }
    std::string text;
    // Room for one byte more than allowed is what reveals an oversized file: 1048576 bytes pass,
    // while 1048577 read bytes mean it is too large, however long the rest is.
    text.resize(kMaxConfigBytes + 1);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A shorter file ends the read early and sets the stream's fail state, which is the usual case
    // here; gcount gives the bytes that did arrive.
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxConfigBytes) {
        error = fmt::format("config: {} is larger than 1 MiB", path);
        return std::nullopt;
    }
    auto c = ParseConfig(text, error);
    // ParseConfig does not know the path, so it is added to its message here.
    if (!c) error = fmt::format("{} ({})", error, path);
    return c;
}

}  // namespace rov::cloud
