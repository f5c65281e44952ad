// The HTTP services' shared session and reply helpers (session.h), compiled once instead of in
// every service's object.
#include "platform/services/http/session.h"

namespace rov {

namespace http_internal {

// With exceptions turned off, bad text gives a discarded value instead of a throw. That value is
// not an object, so callers that test is_object or use Field reject it without a separate check.
json ParseJson(const std::string& text) {
    return json::parse(text, nullptr, false);
}

// A reply's text as it may go into a log line or an error: short, no control characters.
std::string Printable(std::string text) {
    if (text.size() > kMaxErrorBytes) text.resize(kMaxErrorBytes);
    for (char& c : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass for control
        // characters; the cast keeps them. "a\nb" becomes "a?b".
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) c = '?';
    }
    return text;
}

// Why a call did not succeed: the transport's reason, or the backend's refusal and its status.
std::string ReplyError(const HttpResult& r) {
    if (!r.replied) return r.error;
    json j = ParseJson(r.body);
    // A 403 with {"error":"denied"} gives "denied (HTTP 403)"; a 502 with an HTML page gives
    // "unexpected reply (HTTP 502)".
    std::string why;
    if (j.is_object()) {
        auto it = j.find("error");
        if (it != j.end() && it->is_string()) why = it->get<std::string>();
    }
    if (why.empty()) why = "unexpected reply";
    return Printable(why) + " (HTTP " + std::to_string(r.status) + ")";
}

// Nothing returned means the reply is malformed; an empty string means an optional field was
// absent. An optional field that is present must still be a string within the limit: without
// "displayName" the result is "", with "displayName": 42 it is nothing.
std::optional<std::string> Field(const json& j, const char* key, std::size_t maxBytes, bool required) {
    if (!j.is_object()) return std::nullopt;
    auto it = j.find(key);
    if (it == j.end()) return required ? std::nullopt : std::optional<std::string>(std::string());
    if (!it->is_string()) return std::nullopt;
    const auto& s = it->get_ref<const std::string&>();
    if (s.size() > maxBytes || (required && s.empty())) return std::nullopt;
    return s;
}

bool IsSegment(const std::string& s, bool allowDot) {
    // "." and ".." are refused even with allowDot, since in a URL path they would step to another
    // level; "a.b" passes with it.
    if (s.empty() || s.size() > 64 || s == "." || s == "..") return false;
    for (char c : s) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                  c == '_' || (allowDot && c == '.');
        if (!ok) return false;
    }
    return true;
}

}  // namespace http_internal

// transport_ is declared last, so options_ is already filled when the transport is built from it;
// the parameter itself has been moved from by then.
HttpSession::HttpSession(std::string baseUrl, std::string accountPath, HttpServicesOptions options)
    : baseUrl_(std::move(baseUrl)),
      accountFile_(std::move(accountPath)),
      options_(std::move(options)),
      transport_(options_.transport) {
    options_.transport = transport_.Options();  // with the transport's corrections
}

// The path is appended as it stands, so it must start with a slash and already be percent-encoded.
HttpCall HttpSession::Call(std::string method, const std::string& path) const {
    HttpCall c;
    c.method = std::move(method);
    c.url = baseUrl_ + path;
    return c;
}

HttpCall HttpSession::WithJson(HttpCall c, const json& body) {
    // Throws when a string in the body is not valid UTF-8, so callers passing on outside text have
    // to catch it, as SetValue does.
    c.body = body.dump();
    c.headers.emplace_back("Content-Type", "application/json");
    return c;
}

void HttpSession::Send(HttpCall call, Then then) {
    // The session must be owned by a shared_ptr; otherwise this pointer is empty and no reply gets
    // through. The lock in the completion keeps the session alive while `then` runs.
    std::weak_ptr<HttpSession> weak = weak_from_this();
    transport_.Submit(std::move(call), [weak, then = std::move(then)](HttpResult r) {
        if (auto self = weak.lock()) then(*self, std::move(r));
    });
}

void HttpSession::SendAuthorised(TokenKind kind, HttpCall call, bool tokenRequired, Then then) {
    std::string token = Token(kind);
    if (token.empty()) {
        if (!tokenRequired) return Send(std::move(call), std::move(then));
        HttpResult r;
        r.error = kind == TokenKind::Cloud ? "not signed in to the cloud" : "not signed in";
        // Runs on the caller's thread before SendAuthorised returns, unlike a reply, so a caller
        // must not hold a lock that `then` takes.
        return then(*this, std::move(r));
    }
    // The header goes on a copy: `call` stays without one, so the retry carries the new token
    // alone and not both.
    HttpCall first = call;
    first.headers.emplace_back("Authorization", "Bearer " + token);
    Send(std::move(first), [kind, call, then](HttpSession& s, HttpResult r) {
        if (!(r.replied && r.status == 401)) return then(s, std::move(r));
        s.Refresh([kind, call, then, r](HttpSession& s2, bool ok) {
            std::string fresh = ok ? s2.Token(kind) : std::string();
            // The renewal failed or the user signed out meanwhile: the caller gets the original
            // 401.
            if (fresh.empty()) return then(s2, r);
            HttpCall again = call;
            again.headers.emplace_back("Authorization", "Bearer " + fresh);
            // Through Send, not SendAuthorised, so a second 401 goes to the caller and cannot
            // start another round.
            s2.Send(std::move(again), then);
        });
    });
}

std::string HttpSession::Token(TokenKind kind) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return kind == TokenKind::Cloud ? (cloudUser_ ? idToken_ : std::string())
                                    : (gamesSignedIn_ ? playerToken_ : std::string());
}

void HttpSession::Register(AccountThen then) {
    // Made an object explicitly, so that without a display name the body is `{}` and not `null`.
    json body = json::object();
    if (!options_.displayName.empty()) body["displayName"] = options_.displayName;
    Send(WithJson(Call("POST", "/games/register"), body),
         [then = std::move(then)](HttpSession& s, const HttpResult& r) {
             if (!Succeeded(r)) return then(s, std::nullopt, "device registration failed: " + ReplyError(r));
             json j = ParseJson(r.body);
             auto id = Field(j, "accountId", 128);
             auto secret = Field(j, "secret", 128);
             auto name = Field(j, "displayName", kMaxNameBytes, false);
             if (!id || !secret || !name)
                 return then(s, std::nullopt, "device registration: malformed reply");
             then(s, DeviceAccount{*id, *secret, *name}, std::string());
         });
}

void HttpSession::GamesSignIn(const DeviceAccount& a, GamesThen then) {
    json body{{"accountId", a.accountId}, {"secret", a.secret}};
    // Copied, because the reply comes after this method has returned and `a` is only a reference.
    std::string id = a.accountId;
    Send(WithJson(Call("POST", "/games/signin"), body),
         [then = std::move(then), id](HttpSession& s, const HttpResult& r) {
             if (!Succeeded(r)) {
                 std::string why = "game services sign-in failed: " + ReplyError(r);
                 // A 401 here means the stored account itself is refused. As the sign-in goes
                 // through plain Send, it does not set off a Refresh, which would sign in with the
                 // same account again.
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

void HttpSession::CloudSignIn(const std::string& code, CloudThen then) {
    Send(WithJson(Call("POST", "/auth/signin"), json{{"serverAuthCode", code}}),
         [then = std::move(then)](HttpSession& s, const HttpResult& r) {
             if (!Succeeded(r)) return then(s, std::nullopt, "cloud sign-in failed: " + ReplyError(r));
             json j = ParseJson(r.body);
             auto token = Field(j, "idToken", kMaxTokenBytes);
             auto user = Field(j, "userId", 64);
             auto name = Field(j, "displayName", kMaxNameBytes, false);
             // The user id must also be a plain path segment: "ab_1" is accepted, while "a/b" or
             // "a.b" makes the whole reply malformed.
             if (!token || !user || !name || !IsSegment(*user, false)) {
                 Log::Error("cloud auth: sign-in reply malformed");
                 return then(s, std::nullopt, "cloud sign-in: malformed reply");
             }
             then(s, CloudReply{*token, CloudUser{*user, *name}}, std::string());
         });
}

void HttpSession::SetGames(const DeviceAccount& a, const GamesReply& g, bool keepCode) {
    std::lock_guard<std::mutex> lock(mutex_);
    account_ = a;
    // An empty name in the reply leaves the account's own name in place.
    if (!g.displayName.empty()) account_->displayName = g.displayName;
    playerToken_ = g.playerToken;
    // Without keepCode an earlier code stays as it was; it is not cleared.
    if (keepCode) serverAuthCode_ = g.serverAuthCode;
    gamesSignedIn_ = true;
}

void HttpSession::ClearGames() {
    // account_ is kept, so Refresh can still renew a cloud user's token after the games sign-out.
    // The getters test gamesSignedIn_ and return empty strings from here on.
    std::lock_guard<std::mutex> lock(mutex_);
    gamesSignedIn_ = false;
    playerToken_.clear();
    serverAuthCode_.clear();
}

bool HttpSession::GamesSignedIn() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return gamesSignedIn_;
}

std::string HttpSession::ServerAuthCode() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return gamesSignedIn_ ? serverAuthCode_ : std::string();
}

std::string HttpSession::AccountId() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return gamesSignedIn_ && account_ ? account_->accountId : std::string();
}

std::string HttpSession::AccountName() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return gamesSignedIn_ && account_ ? account_->displayName : std::string();
}

void HttpSession::SetCloud(const CloudReply& c) {
    // User and token change under one lock, so Token cannot see a new user with the previous
    // user's token.
    std::lock_guard<std::mutex> lock(mutex_);
    cloudUser_ = c.user;
    idToken_ = c.idToken;
}

void HttpSession::ClearCloud() {
    std::lock_guard<std::mutex> lock(mutex_);
    cloudUser_.reset();
    idToken_.clear();
}

std::optional<CloudUser> HttpSession::CloudUserNow() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return cloudUser_;
}

// Renews the tokens in up to two steps: a games sign-in, then, if a cloud user was signed in at
// the start, a cloud sign-in with the code just received. No lock is held between the steps, so
// each one checks the state again before storing its token. Once refreshing_ is set, each outcome
// must reach FinishRefresh, or later callers would wait for good.
void HttpSession::Refresh(std::function<void(HttpSession&, bool)> done) {
    std::optional<DeviceAccount> account;
    std::string expectedUser;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!account_) {
            account.reset();
        } else {
            // Queued before the check, so the caller that starts the refresh is woken from the
            // same list as those that join it.
            waiters_.push_back(std::move(done));
            if (refreshing_) return;
            refreshing_ = true;
            account = account_;
            if (cloudUser_) expectedUser = cloudUser_->userId;
        }
    }
    // `done` was moved only on the branch that leaves `account` set.
    if (!account) return done(*this, false);  // NOLINT(bugprone-use-after-move)
    GamesSignIn(*account, [expectedUser](HttpSession& s, std::optional<GamesReply> g, const std::string&) {
        if (!g) return s.FinishRefresh(false);
        {
            std::lock_guard<std::mutex> lock(s.mutex_);
            // After a sign-out during the request the new token is dropped.
            if (s.gamesSignedIn_) s.playerToken_ = g->playerToken;
        }
        if (expectedUser.empty()) return s.FinishRefresh(true);
        s.CloudSignIn(g->serverAuthCode, [expectedUser](HttpSession& s2, std::optional<CloudReply> c,
                                                        const std::string&) {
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
            // True says the sign-ins went through, not that a token was stored; SendAuthorised
            // therefore asks Token again.
            s2.FinishRefresh(true);
        });
    });
}

void HttpSession::FinishRefresh(bool ok) {
    std::vector<std::function<void(HttpSession&, bool)>> run;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Cleared in the same locked step that takes the list: a caller either is in this list or
        // starts a new refresh, and none is left behind.
        refreshing_ = false;
        run.swap(waiters_);
    }
    // Run unlocked, because the waiters call Token, which takes the mutex. One that asks for
    // another refresh goes into the emptied waiters_, not the list being walked.
    for (auto& w : run) w(*this, ok);
}

}  // namespace rov
