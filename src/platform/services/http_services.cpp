/*
 * Checks a backend address and builds the service set that talks to it. MakeHttpServices trims and
 * validates the address, settles where the device account file lives, then gives one shared
 * HttpSession to each HTTP service it creates. The set starts as the offline one, so a member not
 * replaced here keeps its offline behaviour.
 */
#include "platform/services/http_services.h"

#include <utility>

#include "platform/core/application.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/services/http/session.h"

namespace rov {

bool IsBackendUrl(const std::string& url) {
    std::string rest;
    if (url.rfind("http://", 0) == 0) {
        rest = url.substr(7);
    } else if (url.rfind("https://", 0) == 0) {
        rest = url.substr(8);
    } else {
        return false;
    }
    // A host has to follow the scheme: a third slash right after it leaves a rest starting with
    // '/' and is refused.
    if (rest.empty() || rest.front() == '/' || rest.size() > 2000) return false;
    for (char c : rest) {
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7f || c == '?' || c == '#' || c == '\\' || c == '@') return false;
    }
    return true;
}

Services MakeHttpServices(const std::string& baseUrl, const std::string& dataDir,
                          HttpServicesOptions options) {
    // Trailing slashes go before the check: an address ending in "/api//" ends in "/api", while a
    // bare scheme loses its own slashes and fails.
    std::string base = baseUrl;
    while (!base.empty() && base.back() == '/') base.pop_back();
    if (!IsBackendUrl(base)) {
        Log::Error("backend address '{}' is not an http(s) URL; playing offline", Printable(baseUrl));
        return Services::Offline();
    }
    std::string dir = dataDir.empty() ? Application::persistentDataPath : dataDir;
    // Worked out before the session is built, since options is moved into it.
    std::string accountPath =
        options.accountFile.empty() ? files::Join(dir, DeviceAccountFile::kDefaultName) : options.accountFile;
    auto session = std::make_shared<HttpSession>(base, accountPath, std::move(options));
    Services s = Services::Offline();
    s.gameServices = std::make_shared<HttpGameServices>(session);
    s.cloudApp = std::make_shared<HttpCloudApp>(session);
    s.cloudAuth = std::make_shared<HttpCloudAuth>(session);
    s.database = std::make_shared<HttpRealtimeDatabase>(session);
    s.fileStore = std::make_shared<HttpFileStore>(session);
    s.remoteConfig = std::make_shared<HttpRemoteConfig>(session);
    s.analytics = std::make_shared<HttpAnalytics>(session);
    s.http = std::make_shared<HttpBackendClient>(session);
    return s;
}

}  // namespace rov
