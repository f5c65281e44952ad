#include "platform/services/http_services.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <deque>
#include <utility>
#include <vector>

#include "platform/core/application.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/services/links.h"

namespace rov {

using nlohmann::json;

namespace {

constexpr std::size_t kMaxTokenBytes = 256;
constexpr std::size_t kMaxNameBytes = 256;
constexpr std::size_t kMaxErrorBytes = 300;

json ParseJson(const std::string& text) {
    return json::parse(text, nullptr, false);
}

// A reply's text as it may go into a log line or an error: short, no control characters.
std::string Printable(std::string text) {
    if (text.size() > kMaxErrorBytes) text.resize(kMaxErrorBytes);
    for (char& c : text) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) c = '?';
    }
    return text;
}

bool Succeeded(const HttpResult& r) {
    return r.replied && r.status >= 200 && r.status < 300;
}

// Why a call did not succeed: the transport's reason, or the backend's refusal and its status.
std::string ReplyError(const HttpResult& r) {
    if (!r.replied) return r.error;
    json j = ParseJson(r.body);
    std::string why;
    if (j.is_object()) {
        auto it = j.find("error");
        if (it != j.end() && it->is_string()) why = it->get<std::string>();
    }
    if (why.empty()) why = "unexpected reply";
    return Printable(why) + " (HTTP " + std::to_string(r.status) + ")";
}

std::optional<std::string> Field(const json& j, const char* key, std::size_t maxBytes, bool required = true) {
    if (!j.is_object()) return std::nullopt;
    auto it = j.find(key);
    if (it == j.end()) return required ? std::nullopt : std::optional<std::string>(std::string());
    if (!it->is_string()) return std::nullopt;
    const auto& s = it->get_ref<const std::string&>();
    if (s.size() > maxBytes || (required && s.empty())) return std::nullopt;
    return s;
}

bool IsSegment(const std::string& s, bool allowDot) {
    if (s.empty() || s.size() > 64 || s == "." || s == "..") return false;
    for (char c : s) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                  c == '_' || (allowDot && c == '.');
        if (!ok) return false;
    }
    return true;
}

struct GamesReply {
    std::string serverAuthCode;
    std::string playerToken;
    std::string displayName;
};

struct CloudReply {
    std::string idToken;
    CloudUser user;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// The session: what the services share. Completions hold it only weakly, so dropping the
// services stops the transport and cancels what is still on its way.

enum class TokenKind { Player, Cloud };

class HttpSession : public std::enable_shared_from_this<HttpSession> {
  public:
    using Then = std::function<void(HttpSession&, HttpResult)>;

    HttpSession(std::string baseUrl, std::string accountPath, HttpServicesOptions options)
        : baseUrl_(std::move(baseUrl)),
          accountFile_(std::move(accountPath)),
          options_(std::move(options)),
          transport_(options_.transport) {
        options_.transport = transport_.Options();  // with the transport's corrections
    }

    const std::string& BaseUrl() const { return baseUrl_; }
    const HttpServicesOptions& Options() const { return options_; }
    const DeviceAccountFile& AccountFile() const { return accountFile_; }

    HttpCall Call(std::string method, const std::string& path) const {
        HttpCall c;
        c.method = std::move(method);
        c.url = baseUrl_ + path;
        return c;
    }
    static HttpCall WithJson(HttpCall c, const json& body) {
        c.body = body.dump();
        c.headers.emplace_back("Content-Type", "application/json");
        return c;
    }

    // Sends `call`; `then` runs on a worker, unless the session went away first.
    void Send(HttpCall call, Then then) {
        std::weak_ptr<HttpSession> weak = weak_from_this();
        transport_.Submit(std::move(call), [weak, then = std::move(then)](HttpResult r) {
            if (auto self = weak.lock()) then(*self, std::move(r));
        });
    }

    // Sends `call` with the token of `kind`. Without one, a call that needs it is not sent.
    // A 401 reply signs in again once with the device account and retries with the new token.
    void SendAuthorised(TokenKind kind, HttpCall call, bool tokenRequired, Then then) {
        std::string token = Token(kind);
        if (token.empty()) {
            if (!tokenRequired) return Send(std::move(call), std::move(then));
            HttpResult r;
            r.error = kind == TokenKind::Cloud ? "not signed in to the cloud" : "not signed in";
            return then(*this, std::move(r));
        }
        HttpCall first = call;
        first.headers.emplace_back("Authorization", "Bearer " + token);
        Send(std::move(first), [kind, call, then](HttpSession& s, HttpResult r) {
            if (!(r.replied && r.status == 401)) return then(s, std::move(r));
            s.Refresh([kind, call, then, r](HttpSession& s2, bool ok) {
                std::string fresh = ok ? s2.Token(kind) : std::string();
                if (fresh.empty()) return then(s2, r);
                HttpCall again = call;
                again.headers.emplace_back("Authorization", "Bearer " + fresh);
                s2.Send(std::move(again), then);
            });
        });
    }

    std::string Token(TokenKind kind) const {
        std::lock_guard<std::mutex> lock(mutex_);
        return kind == TokenKind::Cloud ? (cloudUser_ ? idToken_ : std::string())
                                        : (gamesSignedIn_ ? playerToken_ : std::string());
    }

    // --- the backend's sign-in steps (state is set by the callers) -------------------------------

    using AccountThen = std::function<void(HttpSession&, std::optional<DeviceAccount>, std::string)>;
    using GamesThen = std::function<void(HttpSession&, std::optional<GamesReply>, std::string)>;
    using CloudThen = std::function<void(HttpSession&, std::optional<CloudReply>, std::string)>;

    void Register(AccountThen then) {
        json body = json::object();
        if (!options_.displayName.empty()) body["displayName"] = options_.displayName;
        Send(WithJson(Call("POST", "/games/register"), body), [then](HttpSession& s, HttpResult r) {
            if (!Succeeded(r)) return then(s, std::nullopt, "device registration failed: " + ReplyError(r));
            json j = ParseJson(r.body);
            auto id = Field(j, "accountId", 128);
            auto secret = Field(j, "secret", 128);
            auto name = Field(j, "displayName", kMaxNameBytes, false);
            if (!id || !secret || !name) return then(s, std::nullopt, "device registration: malformed reply");
            then(s, DeviceAccount{*id, *secret, *name}, std::string());
        });
    }

    void GamesSignIn(const DeviceAccount& a, GamesThen then) {
        json body{{"accountId", a.accountId}, {"secret", a.secret}};
        std::string id = a.accountId;
        Send(WithJson(Call("POST", "/games/signin"), body), [then, id](HttpSession& s, HttpResult r) {
            if (!Succeeded(r)) {
                std::string why = "game services sign-in failed: " + ReplyError(r);
                if (r.replied && r.status == 401) {
                    why = "device account " + id + " not accepted by the backend: " + ReplyError(r) +
                          "; remove " + s.AccountFile().Path() + " to register a new account";
                    Log::Error("game services: {}", why);
                }
                return then(s, std::nullopt, why);
            }
            json j = ParseJson(r.body);
            auto code = Field(j, "serverAuthCode", kMaxTokenBytes);
            auto token = Field(j, "playerToken", kMaxTokenBytes);
            auto name = Field(j, "displayName", kMaxNameBytes, false);
            if (!code || !token || !name) {
                Log::Error("game services: sign-in reply malformed");
                return then(s, std::nullopt, "game services sign-in: malformed reply");
            }
            then(s, GamesReply{*code, *token, *name}, std::string());
        });
    }

    void CloudSignIn(const std::string& code, CloudThen then) {
        Send(WithJson(Call("POST", "/auth/signin"), json{{"serverAuthCode", code}}),
             [then](HttpSession& s, HttpResult r) {
                 if (!Succeeded(r)) return then(s, std::nullopt, "cloud sign-in failed: " + ReplyError(r));
                 json j = ParseJson(r.body);
                 auto token = Field(j, "idToken", kMaxTokenBytes);
                 auto user = Field(j, "userId", 64);
                 auto name = Field(j, "displayName", kMaxNameBytes, false);
                 if (!token || !user || !name || !IsSegment(*user, false)) {
                     Log::Error("cloud auth: sign-in reply malformed");
                     return then(s, std::nullopt, "cloud sign-in: malformed reply");
                 }
                 then(s, CloudReply{*token, CloudUser{*user, *name}}, std::string());
             });
    }

    // --- state ------------------------------------------------------------------------------------

    void SetGames(const DeviceAccount& a, const GamesReply& g, bool keepCode) {
        std::lock_guard<std::mutex> lock(mutex_);
        account_ = a;
        if (!g.displayName.empty()) account_->displayName = g.displayName;
        playerToken_ = g.playerToken;
        if (keepCode) serverAuthCode_ = g.serverAuthCode;
        gamesSignedIn_ = true;
    }
    void ClearGames() {
        std::lock_guard<std::mutex> lock(mutex_);
        gamesSignedIn_ = false;
        playerToken_.clear();
        serverAuthCode_.clear();
    }
    bool GamesSignedIn() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return gamesSignedIn_;
    }
    std::string ServerAuthCode() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return gamesSignedIn_ ? serverAuthCode_ : std::string();
    }
    std::string AccountId() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return gamesSignedIn_ && account_ ? account_->accountId : std::string();
    }
    std::string AccountName() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return gamesSignedIn_ && account_ ? account_->displayName : std::string();
    }
    void SetCloud(const CloudReply& c) {
        std::lock_guard<std::mutex> lock(mutex_);
        cloudUser_ = c.user;
        idToken_ = c.idToken;
    }
    void ClearCloud() {
        std::lock_guard<std::mutex> lock(mutex_);
        cloudUser_.reset();
        idToken_.clear();
    }
    std::optional<CloudUser> CloudUserNow() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return cloudUser_;
    }

    // One game-services sign-in at a time: a call while one runs shares its task.
    std::mutex authMutex;
    Task<std::string> pendingAuth;

  private:
    // Signs in again with the device account: new player token and, when a cloud user is signed
    // in, a new cloud token for the same user. Calls waiting on a running refresh share it.
    void Refresh(std::function<void(HttpSession&, bool)> done) {
        std::optional<DeviceAccount> account;
        std::string expectedUser;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!account_) {
                account.reset();
            } else {
                waiters_.push_back(std::move(done));
                if (refreshing_) return;
                refreshing_ = true;
                account = account_;
                if (cloudUser_) expectedUser = cloudUser_->userId;
            }
        }
        if (!account) return done(*this, false);
        GamesSignIn(*account, [expectedUser](HttpSession& s, std::optional<GamesReply> g, std::string) {
            if (!g) return s.FinishRefresh(false);
            {
                std::lock_guard<std::mutex> lock(s.mutex_);
                if (s.gamesSignedIn_) s.playerToken_ = g->playerToken;
            }
            if (expectedUser.empty()) return s.FinishRefresh(true);
            s.CloudSignIn(
                g->serverAuthCode, [expectedUser](HttpSession& s2, std::optional<CloudReply> c, std::string) {
                    if (!c) return s2.FinishRefresh(false);
                    {
                        std::lock_guard<std::mutex> lock(s2.mutex_);
                        // Only renew the user that asked; a sign-out or another user meanwhile wins.
                        if (!s2.cloudUser_ || s2.cloudUser_->userId != expectedUser ||
                            c->user.userId != expectedUser) {
                            Log::Warning("cloud auth: token renewal skipped, the signed-in user changed");
                        } else {
                            s2.idToken_ = c->idToken;
                        }
                    }
                    s2.FinishRefresh(true);
                });
        });
    }

    void FinishRefresh(bool ok) {
        std::vector<std::function<void(HttpSession&, bool)>> run;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            refreshing_ = false;
            run.swap(waiters_);
        }
        for (auto& w : run) w(*this, ok);
    }

    std::string baseUrl_;
    DeviceAccountFile accountFile_;
    HttpServicesOptions options_;

    mutable std::mutex mutex_;
    std::optional<DeviceAccount> account_;
    bool gamesSignedIn_ = false;
    std::string playerToken_;
    std::string serverAuthCode_;
    std::optional<CloudUser> cloudUser_;
    std::string idToken_;
    bool refreshing_ = false;
    std::vector<std::function<void(HttpSession&, bool)>> waiters_;

    // Last: stopped first when the session goes, while the state above is still there.
    HttpTransport transport_;
};

// ---------------------------------------------------------------------------------------------

bool IsBackendUrl(const std::string& url) {
    std::string rest;
    if (url.rfind("http://", 0) == 0) {
        rest = url.substr(7);
    } else if (url.rfind("https://", 0) == 0) {
        rest = url.substr(8);
    } else {
        return false;
    }
    if (rest.empty() || rest.front() == '/' || rest.size() > 2000) return false;
    for (char c : rest) {
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7f || c == '?' || c == '#' || c == '\\' || c == '@') return false;
    }
    return true;
}

Services MakeHttpServices(const std::string& baseUrl, const std::string& dataDir,
                          HttpServicesOptions options) {
    std::string base = baseUrl;
    while (!base.empty() && base.back() == '/') base.pop_back();
    if (!IsBackendUrl(base)) {
        Log::Error("backend address '{}' is not an http(s) URL; playing offline", Printable(baseUrl));
        return Services::Offline();
    }
    std::string dir = dataDir.empty() ? Application::persistentDataPath : dataDir;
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

// ---------------------------------------------------------------------------------------------
// Game services

HttpGameServices::HttpGameServices(std::shared_ptr<HttpSession> session) : session_(std::move(session)) {}

void HttpGameServices::Activate(const GameServicesConfig& config) {
    std::lock_guard<std::mutex> lock(mutex_);
    config_ = config;
}

Task<std::string> HttpGameServices::Authenticate() {
    TaskCompletionSource<std::string> promise;
    {
        std::lock_guard<std::mutex> lock(session_->authMutex);
        if (session_->pendingAuth.Valid() && !session_->pendingAuth.IsCompleted())
            return session_->pendingAuth;
        session_->pendingAuth = promise.GetTask();
    }
    Task<std::string> task = promise.GetTask();
    bool wantCode;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        wantCode = config_.requestServerAuthCode;
    }

    auto signIn = [promise, wantCode](HttpSession& s, const DeviceAccount& account) mutable {
        s.GamesSignIn(account, [promise, wantCode, account](HttpSession& s2, std::optional<GamesReply> g,
                                                            std::string error) mutable {
            if (!g) return void(promise.SetException(std::move(error)));
            s2.SetGames(account, *g, wantCode);
            promise.SetResult(wantCode ? g->serverAuthCode : std::string());
        });
    };

    bool blocked = false;
    auto account = session_->AccountFile().Load(&blocked);
    if (blocked) {
        promise.SetException("device account file " + session_->AccountFile().Path() + " is unusable");
        return task;
    }
    if (account) {
        signIn(*session_, *account);
        return task;
    }
    session_->Register(
        [promise, signIn](HttpSession& s, std::optional<DeviceAccount> a, std::string error) mutable {
            if (!a) return void(promise.SetException(std::move(error)));
            std::string why;
            // Without a stored account the next start would be somebody else: no sign-in on it.
            if (!s.AccountFile().Save(*a, &why)) {
                Log::Error("game services: device account not stored: {}", why);
                return void(promise.SetException("device account not stored: " + why));
            }
            Log::Info("game services: device registered as {}", a->accountId);
            signIn(s, *a);
        });
    return task;
}

bool HttpGameServices::IsAuthenticated() const {
    return session_->GamesSignedIn();
}
std::string HttpGameServices::ServerAuthCode() const {
    return session_->ServerAuthCode();
}
std::string HttpGameServices::UserId() const {
    return session_->AccountId();
}
std::string HttpGameServices::UserName() const {
    return session_->AccountName();
}
void HttpGameServices::SignOut() {
    session_->ClearGames();
}

Task<Unit> HttpGameServices::UnlockAchievement(const std::string& achievementId) {
    if (!IsSegment(achievementId, true)) return Task<Unit>::FromError("invalid achievement id");
    TaskCompletionSource<Unit> promise;
    Task<Unit> task = promise.GetTask();
    HttpCall call = session_->Call("POST", "/games/achievements/" + achievementId + "/unlock");
    session_->SendAuthorised(TokenKind::Player, std::move(call), true,
                             [promise, achievementId](HttpSession&, HttpResult r) mutable {
                                 if (Succeeded(r)) return void(promise.SetResult(Unit{}));
                                 std::string why = ReplyError(r);
                                 if (r.replied)
                                     Log::Warning("game services: achievement {} refused: {}", achievementId,
                                                  why);
                                 promise.SetException(std::move(why));
                             });
    return task;
}

void HttpGameServices::ShowLeaderboards() {
    if (!IsAuthenticated()) {
        Log::Info("game services: leaderboards need a sign-in");
        return;
    }
    std::string url = session_->BaseUrl() + "/leaderboard";
    if (auto user = session_->CloudUserNow()) url += "?currentUser=" + PercentEncode(user->userId);
    auto browser = Services::Get().browser;
    if (!browser || !browser->OpenUrl(url))
        Log::Warning("game services: could not open the leaderboard page");
}

// ---------------------------------------------------------------------------------------------
// Cloud app and auth

HttpCloudApp::HttpCloudApp(std::shared_ptr<HttpSession> session) : session_(std::move(session)) {}

Task<DependencyStatus> HttpCloudApp::CheckAndFixDependencies() {
    TaskCompletionSource<DependencyStatus> promise;
    Task<DependencyStatus> task = promise.GetTask();
    session_->Send(session_->Call("GET", "/health"), [promise](HttpSession&, HttpResult r) mutable {
        if (!r.replied) return void(promise.SetException(r.error));
        json j = ParseJson(r.body);
        bool ok = Succeeded(r) && j.is_object() && j.value("ok", false) == true;
        if (!ok) Log::Warning("cloud: backend health check answered {}", ReplyError(r));
        promise.SetResult(ok ? DependencyStatus::Available : DependencyStatus::Unavailable);
    });
    return task;
}

HttpCloudAuth::HttpCloudAuth(std::shared_ptr<HttpSession> session) : session_(std::move(session)) {}

Task<CloudUser> HttpCloudAuth::SignInWithServerAuthCode(const std::string& serverAuthCode) {
    if (serverAuthCode.empty()) return Task<CloudUser>::FromError("missing server auth code");
    if (serverAuthCode.size() > kMaxTokenBytes)
        return Task<CloudUser>::FromError("malformed server auth code");
    TaskCompletionSource<CloudUser> promise;
    Task<CloudUser> task = promise.GetTask();
    session_->CloudSignIn(serverAuthCode,
                          [promise](HttpSession& s, std::optional<CloudReply> c, std::string error) mutable {
                              if (!c) return void(promise.SetException(std::move(error)));
                              s.SetCloud(*c);
                              promise.SetResult(c->user);
                          });
    return task;
}

std::optional<CloudUser> HttpCloudAuth::CurrentUser() const {
    return session_->CloudUserNow();
}
std::string HttpCloudAuth::Token() const {
    return session_->Token(TokenKind::Cloud);
}
void HttpCloudAuth::SignOut() {
    session_->ClearCloud();
}

// ---------------------------------------------------------------------------------------------
// Realtime database

namespace {
std::string DatabaseUrlPath(const std::vector<std::string>& keys) {
    std::string out = "/db/";
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i) out += "/";
        out += PercentEncode(keys[i]);
    }
    return out + ".json";
}
}  // namespace

// Database calls in order, one in flight. A call is a function that sends it and runs `finished`
// once its reply is in (before its task is finished, so calls made by continuations queue up
// behind the ones already waiting).
struct HttpRealtimeDatabase::Queue : std::enable_shared_from_this<HttpRealtimeDatabase::Queue> {
    using Start = std::function<void(std::function<void()> finished)>;
    std::mutex mutex;
    bool online = true;
    bool busy = false;
    std::size_t limit = 0;
    std::deque<Start> waiting;

    bool Add(Start start) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (waiting.size() >= limit) return false;
            waiting.push_back(std::move(start));
        }
        Pump();
        return true;
    }
    void Pump() {
        Start next;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!online || busy || waiting.empty()) return;
            busy = true;
            next = std::move(waiting.front());
            waiting.pop_front();
        }
        std::weak_ptr<Queue> weak = weak_from_this();
        next([weak] {
            auto self = weak.lock();
            if (!self) return;
            {
                std::lock_guard<std::mutex> lock(self->mutex);
                self->busy = false;
            }
            self->Pump();
        });
    }
};

HttpRealtimeDatabase::HttpRealtimeDatabase(std::shared_ptr<HttpSession> session)
    : session_(std::move(session)), queue_(std::make_shared<Queue>()) {
    queue_->limit = std::max<std::size_t>(1, session_->Options().maxQueuedDatabaseCalls);
}

HttpRealtimeDatabase::~HttpRealtimeDatabase() {
    std::deque<Queue::Start> dropped;
    {
        std::lock_guard<std::mutex> lock(queue_->mutex);
        dropped.swap(queue_->waiting);
    }
    // Destroyed here, outside the lock: the waiting calls' tasks end cancelled.
}

void HttpRealtimeDatabase::GoOnline() {
    {
        std::lock_guard<std::mutex> lock(queue_->mutex);
        queue_->online = true;
    }
    queue_->Pump();
}

void HttpRealtimeDatabase::GoOffline() {
    std::lock_guard<std::mutex> lock(queue_->mutex);
    queue_->online = false;
}

Task<json> HttpRealtimeDatabase::GetValue(const std::string& path) {
    auto keys = SplitDatabasePath(path);
    if (!keys) return Task<json>::FromError("invalid database path: " + Printable(path));
    TaskCompletionSource<json> promise;
    Task<json> task = promise.GetTask();
    HttpCall call = session_->Call("GET", DatabaseUrlPath(*keys));
    bool queued = queue_->Add(
        [session = session_, call, promise, shown = Printable(path)](std::function<void()> finished) mutable {
            session->SendAuthorised(TokenKind::Cloud, call, true,
                                    [promise, shown, finished](HttpSession&, HttpResult r) mutable {
                                        finished();
                                        if (!Succeeded(r)) {
                                            std::string why = ReplyError(r);
                                            if (r.replied)
                                                Log::Warning("database: read of {} refused: {}", shown, why);
                                            return void(promise.SetException(std::move(why)));
                                        }
                                        json value = ParseJson(r.body);
                                        if (value.is_discarded()) {
                                            Log::Error("database: read of {}: reply is not JSON", shown);
                                            return void(promise.SetException("database reply is not JSON"));
                                        }
                                        promise.SetResult(std::move(value));
                                    });
        });
    if (!queued) promise.SetException("too many database calls waiting");
    return task;
}

Task<Unit> HttpRealtimeDatabase::SetValue(const std::string& path, const json& value) {
    auto keys = SplitDatabasePath(path);
    if (!keys) return Task<Unit>::FromError("invalid database path: " + Printable(path));
    HttpCall call = session_->Call("PUT", DatabaseUrlPath(*keys));
    try {
        call = HttpSession::WithJson(std::move(call), value);
    } catch (const json::exception&) {
        return Task<Unit>::FromError("value for " + Printable(path) + " is not valid UTF-8");
    }
    TaskCompletionSource<Unit> promise;
    Task<Unit> task = promise.GetTask();
    bool queued = queue_->Add(
        [session = session_, call, promise, shown = Printable(path)](std::function<void()> finished) mutable {
            session->SendAuthorised(TokenKind::Cloud, call, true,
                                    [promise, shown, finished](HttpSession&, HttpResult r) mutable {
                                        finished();
                                        if (Succeeded(r)) return void(promise.SetResult(Unit{}));
                                        std::string why = ReplyError(r);
                                        if (r.replied)
                                            Log::Warning("database: write of {} refused: {}", shown, why);
                                        promise.SetException(std::move(why));
                                    });
        });
    if (!queued) promise.SetException("too many database calls waiting");
    return task;
}

// ---------------------------------------------------------------------------------------------
// File store

HttpFileStore::HttpFileStore(std::shared_ptr<HttpSession> session) : session_(std::move(session)) {}

std::optional<std::string> HttpFileStore::StorePath(const std::string& location) {
    std::string p = location;
    if (auto scheme = p.find("://"); scheme != std::string::npos) {
        auto slash = p.find('/', scheme + 3);
        if (slash == std::string::npos) return std::nullopt;
        p = p.substr(slash + 1);
    }
    while (!p.empty() && p.front() == '/') p.erase(0, 1);
    if (p.rfind("files/", 0) == 0) p.erase(0, 6);
    if (p.empty()) return std::nullopt;
    std::size_t count = 0;
    std::size_t start = 0;
    while (true) {
        auto end = p.find('/', start);
        std::string seg = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!IsSegment(seg, true) || ++count > 8) return std::nullopt;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return p;
}

Task<Unit> HttpFileStore::PutBytes(const std::string& path, Bytes data) {
    auto store = StorePath(path);
    if (!store) return Task<Unit>::FromError("invalid file path: " + Printable(path));
    if (data.size() > session_->Options().maxUploadBytes) {
        return Task<Unit>::FromError("file for " + *store + " larger than " +
                                     std::to_string(session_->Options().maxUploadBytes) + " bytes");
    }
    HttpCall call = session_->Call("PUT", "/files/" + *store);
    call.body.assign(data.begin(), data.end());
    call.headers.emplace_back("Content-Type", "application/octet-stream");
    TaskCompletionSource<Unit> promise;
    Task<Unit> task = promise.GetTask();
    session_->SendAuthorised(TokenKind::Cloud, std::move(call), true,
                             [promise, shown = *store](HttpSession&, HttpResult r) mutable {
                                 if (Succeeded(r)) return void(promise.SetResult(Unit{}));
                                 std::string why = ReplyError(r);
                                 if (r.replied)
                                     Log::Warning("file store: upload of {} refused: {}", shown, why);
                                 promise.SetException(std::move(why));
                             });
    return task;
}

Task<Bytes> HttpFileStore::GetBytes(const std::string& path, std::size_t maxBytes) {
    auto store = StorePath(path);
    if (!store) return Task<Bytes>::FromError("invalid file path: " + Printable(path));
    HttpCall call = session_->Call("GET", "/files/" + *store);
    call.maxReplyBytes =
        std::max<std::size_t>(1, std::min(maxBytes, session_->Options().transport.maxReplyBytes));
    TaskCompletionSource<Bytes> promise;
    Task<Bytes> task = promise.GetTask();
    session_->SendAuthorised(
        TokenKind::Cloud, std::move(call), true,
        [promise, shown = *store, maxBytes](HttpSession&, HttpResult r) mutable {
            if (r.tooLarge || (Succeeded(r) && r.body.size() > maxBytes)) {
                Log::Warning("file store: {} refused, larger than {} bytes", shown, maxBytes);
                return void(promise.SetException("file at " + shown + " exceeds the size limit of " +
                                                 std::to_string(maxBytes) + " bytes"));
            }
            if (Succeeded(r)) return void(promise.SetResult(Bytes(r.body.begin(), r.body.end())));
            if (r.replied && r.status == 404) return void(promise.SetException(std::string(kNoFileError) + shown));
            std::string why = ReplyError(r);
            if (r.replied) Log::Warning("file store: download of {} refused: {}", shown, why);
            promise.SetException(std::move(why));
        });
    return task;
}

// ---------------------------------------------------------------------------------------------
// Remote configuration

struct HttpRemoteConfig::State {
    mutable std::mutex mutex;
    std::map<std::string, std::string> defaults;
    std::map<std::string, std::string> active;
    bool activated = false;
    RemoteConfigSettings settings;
    std::optional<std::chrono::steady_clock::time_point> lastFetch;
};

HttpRemoteConfig::HttpRemoteConfig(std::shared_ptr<HttpSession> session)
    : session_(std::move(session)), state_(std::make_shared<State>()) {}

void HttpRemoteConfig::SetDefaults(const std::map<std::string, std::string>& defaults) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->defaults = defaults;
}

Task<Unit> HttpRemoteConfig::SetSettings(const RemoteConfigSettings& settings) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->settings = settings;
    return Task<Unit>::FromResult(Unit{});
}

Task<bool> HttpRemoteConfig::FetchAndActivate() {
    HttpCall call = session_->Call("GET", "/config");
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        auto interval = state_->settings.minimumFetchInterval;
        if (state_->lastFetch && interval.count() > 0 &&
            std::chrono::steady_clock::now() - *state_->lastFetch < interval) {
            return Task<bool>::FromResult(false);
        }
        if (state_->settings.fetchTimeout.count() > 0) call.timeout = state_->settings.fetchTimeout;
    }
    TaskCompletionSource<bool> promise;
    Task<bool> task = promise.GetTask();
    session_->Send(std::move(call), [promise, state = state_](HttpSession&, HttpResult r) mutable {
        if (!Succeeded(r)) {
            std::string why = ReplyError(r);
            if (r.replied) Log::Warning("remote config: fetch refused: {}", why);
            return void(promise.SetException(std::move(why)));
        }
        json j = ParseJson(r.body);
        std::map<std::string, std::string> fetched;
        bool ok = j.is_object();
        if (ok) {
            for (auto it = j.begin(); it != j.end(); ++it) {
                if (!it.value().is_string()) {
                    ok = false;
                    break;
                }
                fetched[it.key()] = it.value().get<std::string>();
            }
        }
        if (!ok) {
            Log::Error("remote config: reply is not an object of strings; keeping the active values");
            return void(promise.SetException("remote config reply malformed"));
        }
        bool changed;
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            changed = !state->activated || state->active != fetched;
            state->active = std::move(fetched);
            state->activated = true;
            state->lastFetch = std::chrono::steady_clock::now();
        }
        promise.SetResult(changed);
    });
    return task;
}

std::string HttpRemoteConfig::GetString(const std::string& key) const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (auto it = state_->active.find(key); it != state_->active.end()) return it->second;
    if (auto it = state_->defaults.find(key); it != state_->defaults.end()) return it->second;
    return {};
}

// ---------------------------------------------------------------------------------------------
// Analytics

HttpAnalytics::HttpAnalytics(std::shared_ptr<HttpSession> session) : session_(std::move(session)) {}

void HttpAnalytics::LogEvent(const std::string& name, const json& parameters) {
    Send(name, parameters);
}

Task<Unit> HttpAnalytics::Send(const std::string& name, const json& parameters) {
    json body{{"name", name}};
    if (!parameters.is_null()) body["parameters"] = parameters;
    HttpCall call;
    try {
        call = HttpSession::WithJson(session_->Call("POST", "/analytics"), body);
    } catch (const json::exception&) {
        Log::Warning("analytics: event {} dropped, not valid UTF-8", Printable(name));
        return Task<Unit>::FromError("event not valid UTF-8");
    }
    TaskCompletionSource<Unit> promise;
    Task<Unit> task = promise.GetTask();
    // Signed in, the event carries the user; otherwise it is stored anonymously.
    session_->SendAuthorised(TokenKind::Cloud, std::move(call), false,
                             [promise, shown = Printable(name)](HttpSession&, HttpResult r) mutable {
                                 if (Succeeded(r)) return void(promise.SetResult(Unit{}));
                                 std::string why = ReplyError(r);
                                 if (r.replied) Log::Warning("analytics: event {} refused: {}", shown, why);
                                 promise.SetException(std::move(why));
                             });
    return task;
}

// ---------------------------------------------------------------------------------------------
// Plain HTTP

HttpBackendClient::HttpBackendClient(std::shared_ptr<HttpSession> session) : session_(std::move(session)) {}

Task<HttpResponse> HttpBackendClient::Send(const HttpRequest& request) {
    HttpCall call;
    call.method = request.method.empty() ? "GET" : request.method;
    call.url = (!request.url.empty() && request.url.front() == '/') ? session_->BaseUrl() + request.url
                                                                    : request.url;
    call.headers = request.headers;
    call.body = request.body;
    // The request's own time-out, within the transport's bound.
    call.timeout = std::min(request.timeout, session_->Options().transport.requestTimeout);
    if (call.timeout.count() <= 0) call.timeout = session_->Options().transport.requestTimeout;
    TaskCompletionSource<HttpResponse> promise;
    Task<HttpResponse> task = promise.GetTask();
    session_->Send(std::move(call), [promise](HttpSession&, HttpResult r) mutable {
        if (!r.replied) return void(promise.SetException(r.error));
        promise.SetResult(HttpResponse{r.status, std::move(r.body), std::move(r.headers)});
    });
    return task;
}

}  // namespace rov
