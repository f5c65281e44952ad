#pragma once
// The services backed by our cloud backend (server/) over HTTP: game services with a device
// account, the cloud app and its sign-in, the realtime database, the file store, remote
// configuration, analytics and a plain HTTP client. They share one session (the backend address,
// the device account, the tokens) and one transport (see http_transport.h).
//
// Completions arrive on the transport's worker threads; a call refused before it is sent (bad
// path, not signed in, too large) returns a task that has already faulted. Every error text is
// the reason itself, e.g. the backend's own refusal followed by " (HTTP 403)". Tokens and secrets
// never appear in a log line or an error text. One service per file under platform/services/http/.
//
// A cloud call answered with 401 (an expired token) signs in again once with the device account
// and is retried, so a session longer than a token's life keeps working.
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/device_account.h"
#include "platform/services/http/analytics.h"
#include "platform/services/http/backend_client.h"
#include "platform/services/http/cloud_app.h"
#include "platform/services/http/cloud_auth.h"
#include "platform/services/http/file_store.h"
#include "platform/services/http/game_services.h"
#include "platform/services/http/realtime_database.h"
#include "platform/services/http/remote_config.h"
#include "platform/services/http_transport.h"
#include "platform/services/services.h"

namespace rov {

struct HttpServicesOptions {
    HttpTransportOptions transport;
    std::string accountFile;  // empty: <dataDir>/device-account.json
    std::string displayName;  // asked for when the device registers; empty: the backend's default
    std::size_t maxUploadBytes = 64 * 1024;    // the backend's file limit
    std::size_t maxQueuedDatabaseCalls = 128;  // database calls waiting (offline or behind others)
};

// "http://host[:port][/prefix]" or "https://...", without query or fragment.
bool IsBackendUrl(const std::string& url);

// The full service set for the backend at `baseUrl`: the http services above, the offline ones for
// everything else (ads, purchases, links... are installed by their own owners). The device account
// lives in `dataDir` (empty: Application::persistentDataPath). A malformed URL is refused with one
// log line and gives the offline set.
Services MakeHttpServices(const std::string& baseUrl, const std::string& dataDir,
                          HttpServicesOptions options = {});

}  // namespace rov
