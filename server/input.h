#pragma once
// Checks on untrusted input: request paths, JSON bodies and the strings inside them.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace rov::cloud {

using Json = nlohmann::json;

// A refusal: the HTTP status and the text of the JSON error.
struct Refusal {
    int status = 400;
    std::string error;
};

// Database keys: [A-Za-z0-9_-], 1..64 bytes. File names additionally allow '.', but never "." or "..".
bool IsDbKey(std::string_view s);
bool IsFileSegment(std::string_view s);
// A cloud user id as we issue them: 28 characters of [A-Za-z0-9].
bool IsUserId(std::string_view s);

// Splits "a/b/c" (no leading slash) into segments, each checked by `valid`. The empty string is the
// root (no segments). Empty segments, too many segments and bad characters are refused.
std::optional<std::vector<std::string>> SplitPath(std::string_view path, bool (*valid)(std::string_view),
                                                  Refusal& why);
std::string JoinPath(const std::vector<std::string>& segments);

// Nesting depth of [ and { outside strings, computed without parsing (so a hostile body costs
// nothing before it is refused). Stops counting once it passes `limit`.
int JsonNestingDepth(std::string_view text, int limit);

// Parses a JSON body within a byte cap and a nesting cap; invalid UTF-8 and trailing bytes are refused.
std::optional<Json> ParseBody(std::string_view body, std::size_t maxBytes, Refusal& why);

// A value that may be stored in the realtime database: objects, strings, numbers and booleans (no
// arrays, no null inside), keys that are database keys, strings within the cap, at most
// `maxLeaves` leaves and at most `maxDepth` levels of objects.
bool IsStorableValue(const Json& value, int maxDepth, Refusal& why);

// Valid UTF-8 with no control characters, 1..maxBytes bytes.
bool IsCleanText(std::string_view s, std::size_t maxBytes);

}  // namespace rov::cloud
