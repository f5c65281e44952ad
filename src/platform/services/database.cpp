/*
 * Cuts a path into its keys from left to right and refuses the whole path at the first bad key.
 */
#include "platform/services/database.h"

namespace rov {

std::optional<std::vector<std::string>> SplitDatabasePath(std::string_view path) {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    std::vector<std::string> keys;
    if (path.empty()) return keys;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view key = path.substr(start, end - start);
        if (key.empty()) return std::nullopt;
        for (char c : key) {
            // Without the unsigned cast, UTF-8 bytes from 0x80 up could be negative where char is
            // signed, and the control character test would refuse them.
            auto u = static_cast<unsigned char>(c);
            if (u < 0x20 || u == 0x7f || c == '.' || c == '#' || c == '$' || c == '[' || c == ']') {
                return std::nullopt;
            }
        }
        keys.emplace_back(key);
        start = end + 1;
    }
    return keys;
}

}  // namespace rov
