/*
 * Reads typed fields out of parsed JSON, checking type and range before anything is written to the
 * caller's variable. Each typed read looks its field up through Find, tests the value, and then
 * either stores it or goes through Fail, which records the problem and returns false. The shared
 * state is ok_: once it is false, Find and OnlyKnownKeys give up at once, so a loader can read a
 * whole document and check the result at the end. Outputs that were not reached keep their earlier
 * values.
 */
#include "platform/core/data_reader.h"

#include <cmath>

#include <fmt/format.h>

namespace rov::data {

namespace {

// Bound for the overloads without a range, in both directions; it fits an int and is exact as a
// float.
constexpr double kDefaultLimit = 1e6;

// "1" rather than "1.000000" in messages.
std::string Show(double v) {
    return fmt::format("{}", v);
}

}  // namespace

std::string Refusal(const std::string& file, const std::string& field, const std::string& problem) {
    return fmt::format("{}: {}: {}", file, field, problem);
}

// Only the pointer to the message is kept, so the string must outlive the reader.
Reader::Reader(std::string file, std::string* error) : file_(std::move(file)), error_(error) {}

// Returns false so that a check can end with "return Fail(...)". It is const because ok_ is
// mutable, which lets the const read methods record a refusal.
bool Reader::Fail(const std::string& field, const std::string& problem) const {
    if (ok_ && error_) *error_ = Refusal(file_, field, problem);
    ok_ = false;
    return false;
}

std::optional<nlohmann::json> Reader::Parse(const std::string& text) const {
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        Fail("(document)", fmt::format("not valid JSON at byte {}", e.byte));
        return std::nullopt;
    }
}

std::optional<nlohmann::json> Reader::ParseObject(const std::string& text) const {
    auto doc = Parse(text);
    // An empty result means Parse has already recorded the syntax error, so it is passed on as it
    // is.
    if (doc && !doc->is_object()) {
        Fail("(document)", "not a JSON object");
        return std::nullopt;
    }
    return doc;
}

// A value that is not an object counts as having no fields. A field holding JSON null is present,
// so even an optional one then fails its type check. The returned pointer leads into `obj` and is
// good only while that stays alive and unchanged.
const nlohmann::json* Reader::Find(const nlohmann::json& obj, const std::string& key, const std::string& path,
                                   Need need, bool& refused) const {
    refused = !ok_;
    if (refused) return nullptr;
    auto it = obj.is_object() ? obj.find(key) : obj.end();
    if (it == obj.end()) {
        if (need == Need::Required) {
            Fail(path + key, "missing");
            refused = true;
        }
        return nullptr;
    }
    return &*it;
}

bool Reader::Number(const nlohmann::json& obj, const std::string& key, const std::string& path, float& out,
                    Need need) const {
    bool refused = false;
    const nlohmann::json* v = Find(obj, key, path, need, refused);
    // The typed reads share this step: an optional field left out is a success with `out`
    // untouched, while a missing required field or an earlier refusal gives false.
    if (!v) return !refused;
    if (!v->is_number()) return Fail(path + key, "must be a number");
    const double d = v->get<double>();
    if (!std::isfinite(d) || d > kDefaultLimit || d < -kDefaultLimit) return Fail(path + key, "out of range");
    out = static_cast<float>(d);
    return true;
}

bool Reader::Number(const nlohmann::json& obj, const std::string& key, const std::string& path, double& out,
                    Range range, Need need) const {
    bool refused = false;
    const nlohmann::json* v = Find(obj, key, path, need, refused);
    if (!v) return !refused;
    if (!v->is_number()) return Fail(path + key, "must be a number");
    const double d = v->get<double>();
    // The finite test is needed on its own, since NaN would pass both comparisons.
    if (!std::isfinite(d) || d < range.lo || d > range.hi)
        return Fail(path + key, fmt::format("must be between {} and {}", Show(range.lo), Show(range.hi)));
    out = d;
    return true;
}

// Starts from `out`, so an absent optional field writes the same value back. The range is tested
// as a double, before rounding: 0.1 passes an upper bound of 0.1, though as a float it is slightly
// larger.
bool Reader::Number(const nlohmann::json& obj, const std::string& key, const std::string& path, float& out,
                    Range range, Need need) const {
    double d = out;
    if (!Number(obj, key, path, d, range, need)) return false;
    out = static_cast<float>(d);
    return true;
}

bool Reader::Int(const nlohmann::json& obj, const std::string& key, const std::string& path,
                 std::int64_t& out, IntRange range, Need need) const {
    bool refused = false;
    const nlohmann::json* v = Find(obj, key, path, need, refused);
    if (!v) return !refused;
    // Goes by how the number is stored, so 3.0 is refused although its value is whole.
    if (!v->is_number_integer()) return Fail(path + key, "must be a whole number");
    // An unsigned value past the int64 range would wrap to a negative one.
    const bool huge =
        v->is_number_unsigned() && v->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX);
    const std::int64_t i = huge ? 0 : v->get<std::int64_t>();
    if (huge || i < range.lo || i > range.hi)
        return Fail(path + key, fmt::format("must be between {} and {}", range.lo, range.hi));
    out = i;
    return true;
}

// The final cast is unchecked, so `range` must itself fit an int.
bool Reader::Int(const nlohmann::json& obj, const std::string& key, const std::string& path, int& out,
                 IntRange range, Need need) const {
    std::int64_t i = out;
    if (!Int(obj, key, path, i, range, need)) return false;
    out = static_cast<int>(i);
    return true;
}

bool Reader::Int(const nlohmann::json& obj, const std::string& key, const std::string& path, int& out,
                 Need need) const {
    bool refused = false;
    const nlohmann::json* v = Find(obj, key, path, need, refused);
    if (!v) return !refused;
    if (!v->is_number_integer()) return Fail(path + key, "must be a whole number");
    const auto limit = static_cast<std::int64_t>(kDefaultLimit);
    // Large unsigned values are caught before the signed read below, where they could wrap to a
    // negative number. 1000000 passes and 1000001 does not.
    if (v->is_number_unsigned() && v->get<std::uint64_t>() > static_cast<std::uint64_t>(limit))
        return Fail(path + key, "out of range");
    const auto i = v->get<std::int64_t>();
    if (i < -limit || i > limit) return Fail(path + key, "out of range");
    out = static_cast<int>(i);
    return true;
}

bool Reader::Bool(const nlohmann::json& obj, const std::string& key, const std::string& path, bool& out,
                  Need need) const {
    bool refused = false;
    const nlohmann::json* v = Find(obj, key, path, need, refused);
    if (!v) return !refused;
    if (!v->is_boolean()) return Fail(path + key, "must be true or false");
    out = v->get<bool>();
    return true;
}

bool Reader::String(const nlohmann::json& obj, const std::string& key, const std::string& path,
                    std::string& out, Need need, size_t maxLength) const {
    bool refused = false;
    const nlohmann::json* v = Find(obj, key, path, need, refused);
    if (!v) return !refused;
    if (!v->is_string()) return Fail(path + key, "must be a string");
    // Taken by reference, so an overlong string is refused without being copied.
    const auto& s = v->get_ref<const std::string&>();
    if (s.size() > maxLength)
        return Fail(path + key, fmt::format("must be at most {} characters", maxLength));
    out = s;
    return true;
}

bool Reader::Pair(const nlohmann::json& obj, const std::string& key, const std::string& path, float& x,
                  float& y, Range range, Need need) const {
    bool refused = false;
    const nlohmann::json* v = Find(obj, key, path, need, refused);
    if (!v) return !refused;
    if (!v->is_array() || v->size() != 2 || !(*v)[0].is_number() || !(*v)[1].is_number())
        return Fail(path + key, "must be a list of two numbers");
    const double a = (*v)[0].get<double>(), b = (*v)[1].get<double>();
    // Both numbers are checked before either is stored, so x and y change together or not at all.
    if (!std::isfinite(a) || !std::isfinite(b) || a < range.lo || a > range.hi || b < range.lo ||
        b > range.hi)
        return Fail(path + key,
                    fmt::format("values must be between {} and {}", Show(range.lo), Show(range.hi)));
    x = static_cast<float>(a);
    y = static_cast<float>(b);
    return true;
}

// Looks at the keys of this one level only; nested objects need their own call with their own
// path. `obj` should be an object, because the iterator of a list has no key to give. The first
// unknown key ends the search.
bool Reader::OnlyKnownKeys(const nlohmann::json& obj, std::initializer_list<std::string_view> known,
                           const std::string& path) const {
    if (!ok_) return false;
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        bool found = false;
        for (std::string_view k : known) found = found || it.key() == k;
        if (!found) return Fail(path + it.key(), "unknown field");
    }
    return true;
}

}  // namespace rov::data
