// What both HTTP transports (the desktop's and the browser's) say about a call before sending it.
#include <string>

#include "platform/services/http_transport.h"

namespace rov {

namespace {
bool HasLineBreak(const std::string& s) {
    return s.find_first_of("\r\n") != std::string::npos || s.find('\0') != std::string::npos;
}
}  // namespace

std::string DescribeCall(const std::string& method, const std::string& url) {
    return method + " " + url.substr(0, url.find('?'));
}

std::string RefusalOf(const HttpCall& call) {
    if (HasLineBreak(call.url) || HasLineBreak(call.method)) return "line break in the request line";
    for (const auto& [name, value] : call.headers) {
        if (name.empty() || HasLineBreak(name) || HasLineBreak(value) || name.find(':') != std::string::npos)
            return "malformed header";
    }
    return {};
}

}  // namespace rov
