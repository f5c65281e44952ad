#pragma once
// Small checked readers for the terrain data files: every refusal is one line naming the file
// and the field path, e.g. "assets/levels/level1.json: terrain.Rules[2].MeshLength: must be > 0".
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include <fmt/format.h>

namespace rov::terrain_json {

struct Context {
    std::string file;
    std::string* error = nullptr;

    bool Fail(const std::string& field, const std::string& problem) const {
        if (error) *error = fmt::format("{}: {}: {}", file, field, problem);
        return false;
    }
};

// Parses text; none with a message naming the file and the byte position on a syntax error.
inline std::optional<nlohmann::json> ParseDocument(const std::string& text, const Context& ctx) {
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        ctx.Fail("(document)", fmt::format("not valid JSON at byte {}", e.byte));
        return std::nullopt;
    }
}

inline bool ReadNumber(const nlohmann::json& obj, const std::string& key, const std::string& path,
                       const Context& ctx, float& out, bool required = true) {
    auto it = obj.find(key);
    if (it == obj.end()) return required ? ctx.Fail(path + key, "missing") : true;
    if (!it->is_number()) return ctx.Fail(path + key, "must be a number");
    double v = it->get<double>();
    if (!std::isfinite(v) || v > 1e6 || v < -1e6) return ctx.Fail(path + key, "out of range");
    out = static_cast<float>(v);
    return true;
}

inline bool ReadBool(const nlohmann::json& obj, const std::string& key, const std::string& path,
                     const Context& ctx, bool& out, bool required = true) {
    auto it = obj.find(key);
    if (it == obj.end()) return required ? ctx.Fail(path + key, "missing") : true;
    if (!it->is_boolean()) return ctx.Fail(path + key, "must be true or false");
    out = it->get<bool>();
    return true;
}

inline bool ReadInt(const nlohmann::json& obj, const std::string& key, const std::string& path,
                    const Context& ctx, int& out, bool required = true) {
    auto it = obj.find(key);
    if (it == obj.end()) return required ? ctx.Fail(path + key, "missing") : true;
    if (!it->is_number_integer()) return ctx.Fail(path + key, "must be a whole number");
    // An unsigned value past the int64 range would wrap to a small negative one.
    if (it->is_number_unsigned() && it->get<uint64_t>() > 1000000u) return ctx.Fail(path + key, "out of range");
    auto v = it->get<int64_t>();
    if (v < -1000000 || v > 1000000) return ctx.Fail(path + key, "out of range");
    out = static_cast<int>(v);
    return true;
}

inline bool ReadString(const nlohmann::json& obj, const std::string& key, const std::string& path,
                       const Context& ctx, std::string& out, bool required = true) {
    auto it = obj.find(key);
    if (it == obj.end()) return required ? ctx.Fail(path + key, "missing") : true;
    if (!it->is_string()) return ctx.Fail(path + key, "must be a string");
    out = it->get<std::string>();
    return true;
}

// Refuses keys outside `known` so a misspelt optional field is not silently ignored.
template <size_t N>
bool OnlyKnownKeys(const nlohmann::json& obj, const char* const (&known)[N], const std::string& path,
                   const Context& ctx) {
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        bool found = false;
        for (const char* k : known) found = found || it.key() == k;
        if (!found) return ctx.Fail(path + it.key(), "unknown field");
    }
    return true;
}

}  // namespace rov::terrain_json
