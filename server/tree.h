#pragma once
// The realtime database as rows of leaves: turning a JSON value into leaves and back.
#include <string>
#include <vector>

#include "input.h"
#include "storage.h"

namespace rov::cloud::tree {

// The leaves of `value` placed at `path` (an empty object gives none).
std::vector<DbLeaf> Flatten(const std::string& path, const Json& value);
// The value at `path` from the leaves at or below it; null when there are none.
Json Assemble(const std::string& path, const std::vector<DbLeaf>& leaves);
// "a/b/c" -> {"a", "a/b"}.
std::vector<std::string> Ancestors(const std::string& path);
// Paths strictly below `path` sort in [path + "/", path + "0") byte-wise ('0' follows '/').
std::string BelowLow(const std::string& path);
std::string BelowHigh(const std::string& path);

}  // namespace rov::cloud::tree
