#pragma once
// Checked reading of the JSON data files a game authors. Every refusal is one line in one
// format, "<file>: <field>: <problem>", e.g.
//   "assets/levels/level1.json: terrain.Rules[2].MeshLength: must be more than 0"
//   "assets/shop.json: (document): not valid JSON at byte 12"
// A Reader keeps the first problem only: later reads after a refusal return false and leave the
// message alone, so a loader may either stop at the first false or read on and check ok().
//
// Field names are `path + key`: `path` is the dotted prefix of the object being read ("" at the
// top, "vehicles[2]." inside a list entry).
#include <nlohmann/json.hpp>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace rov::data {

// The one refusal format: "<file>: <field>: <problem>".
std::string Refusal(const std::string& file, const std::string& field, const std::string& problem);

// Inclusive bounds of a number field.
struct Range {
    double lo;
    double hi;
};
struct IntRange {
    std::int64_t lo;
    std::int64_t hi;
};

enum class Need { Required, Optional };

class Reader {
  public:
    // `error` receives the first refusal (may be null: then the reader only answers ok()).
    Reader(std::string file, std::string* error);

    const std::string& file() const { return file_; }
    bool ok() const { return ok_; }

    // Records "<file>: <field>: <problem>" unless a problem is already recorded; always false.
    bool Fail(const std::string& field, const std::string& problem) const;

    // The parsed text; none on a syntax error ("(document): not valid JSON at byte N").
    std::optional<nlohmann::json> Parse(const std::string& text) const;
    // Parse, and the document must be an object ("(document): not a JSON object").
    std::optional<nlohmann::json> ParseObject(const std::string& text) const;

    // A missing field is refused when Required and leaves `out` alone when Optional.
    // Number: finite and within `range` (default: within a million either way).
    bool Number(const nlohmann::json& obj, const std::string& key, const std::string& path, float& out,
                Need need = Need::Required) const;
    bool Number(const nlohmann::json& obj, const std::string& key, const std::string& path, float& out,
                Range range, Need need = Need::Required) const;
    bool Number(const nlohmann::json& obj, const std::string& key, const std::string& path, double& out,
                Range range, Need need = Need::Required) const;
    // Int: a whole number within `range` (default: within a million either way).
    bool Int(const nlohmann::json& obj, const std::string& key, const std::string& path, int& out,
             Need need = Need::Required) const;
    bool Int(const nlohmann::json& obj, const std::string& key, const std::string& path, int& out,
             IntRange range, Need need = Need::Required) const;
    bool Int(const nlohmann::json& obj, const std::string& key, const std::string& path, std::int64_t& out,
             IntRange range, Need need = Need::Required) const;
    bool Bool(const nlohmann::json& obj, const std::string& key, const std::string& path, bool& out,
              Need need = Need::Required) const;
    // String: at most `maxLength` bytes.
    bool String(const nlohmann::json& obj, const std::string& key, const std::string& path, std::string& out,
                Need need = Need::Required, size_t maxLength = 4096) const;
    // Two numbers [x, y], each within `range`.
    bool Pair(const nlohmann::json& obj, const std::string& key, const std::string& path, float& x, float& y,
              Range range, Need need = Need::Required) const;

    // Refuses any key of `obj` outside `known` ("<path><key>: unknown field"), so a misspelt
    // optional field is not silently ignored.
    bool OnlyKnownKeys(const nlohmann::json& obj, std::initializer_list<std::string_view> known,
                       const std::string& path = "") const;
    template <size_t N>
    bool OnlyKnownKeys(const nlohmann::json& obj, const char* const (&known)[N],
                       const std::string& path = "") const {
        if (!ok_) return false;
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            bool found = false;
            for (const char* k : known) found = found || it.key() == k;
            if (!found) return Fail(path + it.key(), "unknown field");
        }
        return ok_;
    }

  private:
    // The field's value, or null when it is absent or the reader has refused (then `refused` says
    // whether that is a refusal or an optional field left out).
    const nlohmann::json* Find(const nlohmann::json& obj, const std::string& key, const std::string& path,
                               Need need, bool& refused) const;

    std::string file_;
    std::string* error_;
    mutable bool ok_ = true;
};

}  // namespace rov::data
