/*
 * Decides whether request text may go further, using small character rules, a path splitter, a
 * JSON reader and a recursive walk over the parsed value. The functions that take a Refusal fill
 * it just before they fail and leave it untouched on success, so a caller reads it only after a
 * false or nullopt result. ParseBody runs first and yields the Json that IsStorableValue then
 * walks. Nothing is kept between calls.
 */
#include "input.h"

#include <cmath>
#include <cstdint>

#include <fmt/format.h>

#include "limits.h"  // NOLINT(modernize-deprecated-headers): the server's own limits.h

namespace rov::cloud {

namespace {

bool IsKeyChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// Walks the value depth first and stops at the first fault, so `why` names that one. `leaves` is
// one counter shared by the whole recursion, which bounds the write as a whole and not each
// object.
bool CheckValue(const Json& v, int depth, int maxDepth, std::size_t& leaves, Refusal& why) {
    if (v.is_object()) {
        // The outermost object sits at depth 0, so maxDepth counts object levels. With maxDepth 1,
        // {"a":1} passes, while the inner object of {"a":{"b":1}} arrives at depth 1 and is
        // refused.
        if (depth >= maxDepth) {
            why = {400, "value nested too deeply"};
            return false;
        }
        for (const auto& [key, child] : v.items()) {
            if (!IsDbKey(key)) {
                why = {400, "value key must be 1-64 characters of A-Z a-z 0-9 _ -"};
                return false;
            }
            if (!CheckValue(child, depth + 1, maxDepth, leaves, why)) return false;
        }
        return true;
    }
    if (v.is_array()) {
        why = {400, "arrays are not stored; use an object"};
        return false;
    }
    if (v.is_null()) {
        why = {400, "null inside a value is not stored"};
        return false;
    }
    // JSON has no form for NaN or infinity; integers skip this test.
    if (v.is_number_float() && !std::isfinite(v.get<double>())) {
        why = {400, "numbers must be finite"};
        return false;
    }
    // The size is in bytes, so non-ASCII text reaches the cap with fewer characters.
    if (v.is_string() && v.get_ref<const std::string&>().size() > limits::kMaxStringBytes) {
        why = {400, fmt::format("string longer than {} bytes", limits::kMaxStringBytes)};
        return false;
    }
    // Objects have returned by now, so only strings, numbers and booleans count:
    // {"a":{"b":1,"c":true}} has two leaves. The 257th is refused.
    if (++leaves > limits::kMaxLeavesPerWrite) {
        why = {400, fmt::format("more than {} values in one write", limits::kMaxLeavesPerWrite)};
        return false;
    }
    return true;
}

}  // namespace

bool IsDbKey(std::string_view s) {
    if (s.empty() || s.size() > limits::kMaxSegmentBytes) return false;
    for (char c : s) {
        if (!IsKeyChar(c)) return false;
    }
    return true;
}

bool IsFileSegment(std::string_view s) {
    // The two directory names pass the character test below, so they are ruled out by name; a
    // segment such as "..a" is still accepted.
    if (s.empty() || s.size() > limits::kMaxSegmentBytes || s == "." || s == "..") return false;
    for (char c : s) {
        if (!IsKeyChar(c) && c != '.') return false;
    }
    return true;
}

// IsKeyChar is not reused here because it also lets _ and - through.
bool IsUserId(std::string_view s) {
    if (s.size() != limits::kUserIdLength) return false;
    for (char c : s) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

// Cuts at each slash and checks a segment before storing it. "a/b" gives two segments; "/a",
// "a//b" and "a/" are refused because each yields an empty one.
std::optional<std::vector<std::string>> SplitPath(std::string_view path, bool (*valid)(std::string_view),
                                                  Refusal& why) {
    std::vector<std::string> out;
    if (path.empty()) return out;
    std::size_t start = 0;
    while (true) {
        std::size_t slash = path.find('/', start);
        std::string_view seg =
            path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
        if (seg.empty()) {
            why = {400, "empty path segment"};
            return std::nullopt;
        }
        if (!valid(seg)) {
            why = {400, "bad path segment (1-64 characters: letters, digits, _ and -; file names also .)"};
            return std::nullopt;
        }
        out.emplace_back(seg);
        // Tested after the push, so eight segments pass and the ninth is refused.
        if (out.size() > limits::kMaxPathSegments) {
            why = {400, fmt::format("more than {} path segments", limits::kMaxPathSegments)};
            return std::nullopt;
        }
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return out;
}

// Reverses SplitPath; no segments give the empty root path. The separator depends on `out` being
// non-empty, so a leading empty segment would lose its slash, but SplitPath returns none.
std::string JoinPath(const std::vector<std::string>& segments) {
    std::string out;
    for (const auto& s : segments) {
        if (!out.empty()) out.push_back('/');
        out += s;
    }
    return out;
}

int JsonNestingDepth(std::string_view text, int limit) {
    int depth = 0;
    int maxDepth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string and brackets behind it stay uncounted.
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) maxDepth = depth;
            // One level past the limit is enough for the caller's comparison: with limit 8 the
            // ninth open bracket returns 9 and the rest goes unread.
            if (maxDepth > limit) return maxDepth;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return maxDepth;
}

// The cheap tests come first: size, then nesting, then the real parse. A body of just null
// succeeds and returns a JSON null, which differs from nullopt.
std::optional<Json> ParseBody(std::string_view body, std::size_t maxBytes, Refusal& why) {
    if (body.size() > maxBytes) {
        why = {413, fmt::format("body larger than {} bytes", maxBytes)};
        return std::nullopt;
    }
    if (JsonNestingDepth(body, limits::kMaxJsonDepth) > limits::kMaxJsonDepth) {
        why = {400, fmt::format("JSON nested deeper than {} levels", limits::kMaxJsonDepth)};
        return std::nullopt;
    }
    // With exceptions off, a syntax error comes back as a discarded value, which must be tested
    // before use.
    Json value = Json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) {
        why = {400, "body is not valid JSON"};
        return std::nullopt;
    }
    return value;
}

bool IsStorableValue(const Json& value, int maxDepth, Refusal& why) {
    std::size_t leaves = 0;
    return CheckValue(value, 0, maxDepth, leaves, why);
}

bool IsCleanText(std::string_view s, std::size_t maxBytes) {
    if (s.empty() || s.size() > maxBytes) return false;
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            // Tab and newline fall in this range too, so the text is a single line.
            if (c < 0x20 || c == 0x7f) return false;
            ++i;
            continue;
        }
        int extra = (c >= 0xf0 && c <= 0xf4) ? 3 : (c >= 0xe0) ? 2 : (c >= 0xc2 && c <= 0xdf) ? 1 : -1;
        // i + extra is the index of the sequence's last byte, so one cut off by the end of the
        // string is refused before the loop reads past it.
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) return false;
        // The mask keeps the payload bits of the lead byte. For e2 82 ac, extra is 2 and the mask
        // 0x0f, leaving 2; the two following bytes add six bits each and give 0x20ac.
        std::uint32_t cp = c & (0x3f >> extra);
        for (int k = 1; k <= extra; ++k) {
            auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xc0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3f);
        }
        // Overlong forms, surrogates, beyond U+10FFFF and C1 controls are refused.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10ffff)) ||
            (cp >= 0xd800 && cp <= 0xdfff) || (cp >= 0x80 && cp < 0xa0))
            return false;
        i += extra + 1;
    }
    return true;
}

}  // namespace rov::cloud
