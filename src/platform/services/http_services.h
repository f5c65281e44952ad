#pragma once
// The services backed by our cloud backend (rovanta-cloud) over HTTP: game services with a device
// account, the cloud app and its sign-in, the realtime database, the file store, remote
// configuration, analytics and a plain HTTP client. They share one session (the backend address,
// the device account, the tokens) and one transport (see http_transport.h).
//
// Completions arrive on the transport's worker threads; a call refused before it is sent (bad
// path, not signed in, too large) returns a task that has already faulted. Every error text is
// the reason itself, e.g. the backend's own refusal followed by " (HTTP 403)". Tokens and secrets
// never appear in a log line or an error text.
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

class HttpSession;

class HttpGameServices final : public GameServices {
  public:
    explicit HttpGameServices(std::shared_ptr<HttpSession> session);
    void Activate(const GameServicesConfig& config) override;
    // Registers the device once (then keeps the account file), signs in with it and succeeds with
    // a fresh one-time server auth code (empty when none was asked for). A call while one is under
    // way returns that one's task. A stored account the backend refuses is kept, not replaced: the
    // task faults and the log line names the file to remove for a new account.
    Task<std::string> Authenticate() override;
    bool IsAuthenticated() const override;
    std::string ServerAuthCode() const override;
    std::string UserId() const override;    // the device account id
    std::string UserName() const override;  // its display name
    void SignOut() override;
    Task<Unit> UnlockAchievement(const std::string& achievementId) override;
    // Opens the backend's leaderboard page (the cloud user's rows marked) in the installed browser.
    void ShowLeaderboards() override;

  private:
    std::shared_ptr<HttpSession> session_;
    mutable std::mutex mutex_;
    GameServicesConfig config_;
};

class HttpCloudApp final : public CloudApp {
  public:
    explicit HttpCloudApp(std::shared_ptr<HttpSession> session);
    // Available when the backend answers its health check; Unavailable for any other reply;
    // faulted when no reply came.
    Task<DependencyStatus> CheckAndFixDependencies() override;

  private:
    std::shared_ptr<HttpSession> session_;
};

class HttpCloudAuth final : public CloudAuth {
  public:
    explicit HttpCloudAuth(std::shared_ptr<HttpSession> session);
    Task<CloudUser> SignInWithServerAuthCode(const std::string& serverAuthCode) override;
    std::optional<CloudUser> CurrentUser() const override;
    std::string Token() const override;
    void SignOut() override;

  private:
    std::shared_ptr<HttpSession> session_;
};

// Calls go out one at a time, in the order they were made, as over one connection: a read after
// a write sees it. GoOffline holds calls made meanwhile and GoOnline sends them. At most
// maxQueuedDatabaseCalls wait; more fault at once. Writing null is sent as asked (the backend
// refuses deletes).
class HttpRealtimeDatabase final : public RealtimeDatabase {
  public:
    explicit HttpRealtimeDatabase(std::shared_ptr<HttpSession> session);
    ~HttpRealtimeDatabase() override;
    void GoOnline() override;
    void GoOffline() override;
    Task<nlohmann::json> GetValue(const std::string& path) override;
    Task<Unit> SetValue(const std::string& path, const nlohmann::json& value) override;

    struct Queue;

  private:
    std::shared_ptr<HttpSession> session_;
    std::shared_ptr<Queue> queue_;
};

// Paths: "user/<uid>/<name>", optionally after a bucket address ("scheme://bucket/") and/or
// "files/", as the game's settings may prefix them.
class HttpFileStore final : public FileStore {
  public:
    explicit HttpFileStore(std::shared_ptr<HttpSession> session);
    Task<Unit> PutBytes(const std::string& path, Bytes data) override;
    Task<Bytes> GetBytes(const std::string& path, std::size_t maxBytes) override;

    // The store path a location names, or none when it is not one.
    static std::optional<std::string> StorePath(const std::string& location);

  private:
    std::shared_ptr<HttpSession> session_;
};

class HttpRemoteConfig final : public RemoteConfig {
  public:
    explicit HttpRemoteConfig(std::shared_ptr<HttpSession> session);
    void SetDefaults(const std::map<std::string, std::string>& defaults) override;
    Task<Unit> SetSettings(const RemoteConfigSettings& settings) override;
    // Within minimumFetchInterval of the last successful fetch nothing is fetched and the result
    // is false. A reply that is not an object of strings is refused whole.
    Task<bool> FetchAndActivate() override;
    std::string GetString(const std::string& key) const override;

  private:
    struct State;
    std::shared_ptr<HttpSession> session_;
    std::shared_ptr<State> state_;
};

class HttpAnalytics final : public Analytics {
  public:
    explicit HttpAnalytics(std::shared_ptr<HttpSession> session);
    // Fire and forget: a refused or lost event is logged (one line) and dropped.
    void LogEvent(const std::string& name, const nlohmann::json& parameters) override;
    // The same, with a task that finishes once the backend stored the event (or faults).
    Task<Unit> Send(const std::string& name, const nlohmann::json& parameters);

  private:
    std::shared_ptr<HttpSession> session_;
};

// Any reply completes the task. A URL starting with "/" is taken relative to the backend
// ("/time"); others are sent as they are. No credentials are added.
class HttpBackendClient final : public HttpClient {
  public:
    explicit HttpBackendClient(std::shared_ptr<HttpSession> session);
    Task<HttpResponse> Send(const HttpRequest& request) override;

  private:
    std::shared_ptr<HttpSession> session_;
};

}  // namespace rov
