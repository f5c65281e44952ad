#pragma once
// Reading invitation links: the query parameters of an address, and the checks a received
// inviter id passes before it may name a database node.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace rov {

// Longest address read; links are short, and anything longer is refused rather than scanned.
inline constexpr std::size_t kMaxLinkBytes = 4096;

// The query parameters of `uri`: every "?name=value" or "&name=value" (a name holds neither '&'
// nor '='; a value ends at '&', '=' or '#'), both percent-decoded. A name given twice, or an
// address longer than kMaxLinkBytes, gives none.
std::optional<std::map<std::string, std::string>> GetParams(std::string_view uri);

// Decodes %XX escapes; a '%' not followed by two hex digits is kept as it is, and '+' stays '+'.
std::string PercentDecode(std::string_view text);

// A cloud user id as the backend hands them out: 1 to 128 letters, digits, '-' or '_'. Anything
// else would change the database path it is put into.
bool IsCloudUserId(std::string_view id);

}  // namespace rov
