#include "online/get_connection_manager.h"

#include "online/connection_manager.h"
#include "platform/core/log.h"
#include "platform/services/links.h"
#include "platform/services/services.h"

namespace rov {

namespace {

// The remote value names a web page; anything else (a local file, a script address, a value with
// spaces or control characters) is not handed to the browser.
bool WebAddress(const std::string& url) {
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) return false;
    if (url.size() > 2048) return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

}  // namespace

std::string GetConnectionManager::SiteAddress(const std::string& site, const std::string& userID) {
    return site + "?currentUser=" + PercentEncode(userID);
}

void GetConnectionManager::ShowLeaderboard() {
    ConnectionManager* connection = ConnectionManager::instance.get();
    if (!connection) {
        Log::Warning("leaderboard asked for before the connection state exists");
        return;
    }
    Services services = Services::Get();
    if (connection->useSite != "no") {
        if (!WebAddress(connection->useSite)) {
            Log::Warning("the leaderboard address from the remote settings is not a web page; not opened");
            return;
        }
        const std::string url = SiteAddress(connection->useSite, connection->cloudUserID);
        if (!services.browser || !services.browser->OpenUrl(url))
            Log::Warning("the leaderboard page {} could not be opened: no browser took it", url);
        return;
    }
    if (services.gameServices) services.gameServices->Activate(GameServicesConfig{});
    connection->ShowLeaderboard();
}

}  // namespace rov
