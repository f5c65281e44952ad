/*
 * Takes the inviter's id out of an invitation link and stores it only after every check has
 * passed. OnDynamicLink() has the address split and decoded by GetParams(), picks one parameter
 * and tests its decoded value. A refusal at any stage returns early and leaves the previous
 * referralUserID as it was.
 */
#include "online/dynamic_link.h"

#include "online/connection_manager.h"
#include "platform/core/log.h"

namespace rov {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Control characters become '?' so that text from a link cannot break up a log line.
std::string Clipped(std::string_view s) {
    std::string out(s.substr(0, 80));
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return s.size() > 80 ? out + "..." : out;
}

}  // namespace

std::string PercentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text: "%4" at the end is copied as it stands, while
        // "%41" becomes 'A'.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int hi = HexValue(text[i + 1]), lo = HexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

std::optional<std::map<std::string, std::string>> GetParams(std::string_view uri) {
    if (uri.size() > kMaxLinkBytes) {
        Log::Warning("invitation link refused: {} bytes, more than {}", uri.size(), kMaxLinkBytes);
        return std::nullopt;
    }
    // The matches of [?&]([^&=]+)=([^&=#]*), left to right, without overlap.
    std::map<std::string, std::string> params;
    std::size_t i = 0;
    while (i < uri.size()) {
        if (uri[i] != '?' && uri[i] != '&') {
            ++i;
            continue;
        }
        std::size_t nameEnd = i + 1;
        while (nameEnd < uri.size() && uri[nameEnd] != '&' && uri[nameEnd] != '=') ++nameEnd;
        // No parameter starts here, so the scan moves on by one character only: in "?a&b=1" the
        // '?' yields nothing, but the '&' is still reached and yields b.
        if (nameEnd == i + 1 || nameEnd == uri.size() || uri[nameEnd] != '=') {
            ++i;
            continue;
        }
        std::size_t valueEnd = nameEnd + 1;
        while (valueEnd < uri.size() && uri[valueEnd] != '&' && uri[valueEnd] != '=' && uri[valueEnd] != '#')
            ++valueEnd;
        std::string name = PercentDecode(uri.substr(i + 1, nameEnd - i - 1));
        std::string value = PercentDecode(uri.substr(nameEnd + 1, valueEnd - nameEnd - 1));
        // Names are compared after decoding, so "a" and "%61" count as the same name.
        if (!params.emplace(std::move(name), std::move(value)).second) return std::nullopt;
        // valueEnd may be the '&' that opens the next parameter, so it is not skipped.
        i = valueEnd;
    }
    return params;
}

bool IsCloudUserId(std::string_view id) {
    if (id.empty() || id.size() > 128) return false;
    for (char c : id) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

void ConnectionManager::OnDynamicLink(const std::string& url) {
    const auto params = GetParams(url);
    if (!params) {
        Log::Warning("invitation link '{}' not read (a parameter given twice, or too long)", Clipped(url));
        return;
    }
    const auto it = params->find("invitedby");
    if (it == params->end()) return;
    // The id becomes part of a database path: only the shape the backend gives ids is taken.
    if (!IsCloudUserId(it->second)) {
        Log::Warning("invitation link refused: inviter id '{}' is not a user id", Clipped(it->second));
        return;
    }
    referralUserID = it->second;
}

}  // namespace rov
