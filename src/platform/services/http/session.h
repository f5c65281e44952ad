#pragma once
// Inside the HTTP services (platform/services/http/*.cpp only): the session they share and
// the reading of the backend's replies.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <deque>
#include <utility>
#include <vector>

#include "platform/core/application.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/services/http_services.h"
#include "platform/services/links.h"

namespace rov {

namespace http_internal {

using nlohmann::json;

inline constexpr std::size_t kMaxTokenBytes = 256;
inline constexpr std::size_t kMaxNameBytes = 256;
inline constexpr std::size_t kMaxErrorBytes = 300;

inline json ParseJson(const std::string& text) {
    return json::parse(text, nullptr, false);
}

// A reply's text as it may go into a log line or an error: short, no control characters.
inline std::string Printable(std::string text) {
    if (text.size() > kMaxErrorBytes) text.resize(kMaxErrorBytes);
    for (char& c : text) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) c = '?';
    }
    return text;
}

inline bool Succeeded(const HttpResult& r) {
    return r.replied && r.status >= 200 && r.status < 300;
}

// Why a call did not succeed: the transport's reason, or the backend's refusal and its status.
inline std::string ReplyError(const HttpResult& r) {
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

inline std::optional<std::string> Field(const json& j, const char* key, std::size_t maxBytes,
                                        bool required = true) {
    if (!j.is_object()) return std::nullopt;
    auto it = j.find(key);
    if (it == j.end()) return required ? std::nullopt : std::optional<std::string>(std::string());
    if (!it->is_string()) return std::nullopt;
    const auto& s = it->get_ref<const std::string&>();
    if (s.size() > maxBytes || (required && s.empty())) return std::nullopt;
    return s;
}

inline bool IsSegment(const std::string& s, bool allowDot) {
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

}  // namespace http_internal

using namespace http_internal;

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

}  // namespace rov
