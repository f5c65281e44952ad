/*
 * Signs the device in to the game services and offers what needs that sign-in. Authenticate loads
 * the stored device account, or registers one and saves it, then signs in with it and puts the
 * reply in the session. The query methods and SignOut work on that session state, so they hold for
 * whoever shares the session. Only the configuration lives here, under its own mutex, and Activate
 * must run before Authenticate for its settings to count.
 */
#include "platform/services/http/game_services.h"

#include <utility>

#include "platform/services/http/session.h"

namespace rov {

using namespace http_internal;
using nlohmann::json;

HttpGameServices::HttpGameServices(std::shared_ptr<HttpSession> session) : session_(std::move(session)) {}

void HttpGameServices::Activate(const GameServicesConfig& config) {
    std::lock_guard<std::mutex> lock(mutex_);
    config_ = config;
}

Task<std::string> HttpGameServices::Authenticate() {
    TaskCompletionSource<std::string> promise;
    {
        // The check and the store share one lock, so two callers cannot both start a sign-in, and
        // perhaps register two accounts. A caller arriving meanwhile gets the running task; once
        // that has completed, a new call starts afresh. Paths below must finish the promise, as
        // later callers are given this same task until it does.
        std::lock_guard<std::mutex> lock(session_->authMutex);
        if (session_->pendingAuth.Valid() && !session_->pendingAuth.IsCompleted())
            return session_->pendingAuth;
        session_->pendingAuth = promise.GetTask();
    }
    Task<std::string> task = promise.GetTask();
    // Read once, so a later Activate does not change a sign-in already under way.
    bool wantCode;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        wantCode = config_.requestServerAuthCode;
    }

    // The last step for both stored and newly registered accounts. The inner callback captures the
    // account by value because it may run after the reference has ended.
    auto signIn = [promise, wantCode](HttpSession& s, const DeviceAccount& account) mutable {
        s.GamesSignIn(account, [promise, wantCode, account](HttpSession& s2, std::optional<GamesReply> g,
                                                            std::string error) mutable {
            if (!g) return void(promise.SetException(std::move(error)));
            // Comes before SetResult, so continuations of the task see the session signed in.
            s2.SetGames(account, *g, wantCode);
            promise.SetResult(wantCode ? g->serverAuthCode : std::string());
        });
    };

    bool blocked = false;
    auto account = session_->AccountFile().Load(&blocked);
    // An unusable file is not treated as a missing one: going on to register would give this
    // device a different account.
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
    // The id goes into the URL path as it stands, so it has to be a valid segment.
    if (!IsSegment(achievementId, true)) return Task<Unit>::FromError("invalid achievement id");
    TaskCompletionSource<Unit> promise;
    Task<Unit> task = promise.GetTask();
    HttpCall call = session_->Call("POST", "/games/achievements/" + achievementId + "/unlock");
    session_->SendAuthorised(TokenKind::Player, std::move(call), true,
                             [promise, achievementId](HttpSession&, const HttpResult& r) mutable {
                                 if (Succeeded(r)) return void(promise.SetResult(Unit{}));
                                 std::string why = ReplyError(r);
                                 if (r.replied)
                                     Log::Warning("game services: achievement {} refused: {}", achievementId,
                                                  why);
                                 promise.SetException(std::move(why));
                             });
    return task;
}

// Nothing is returned, so a missing sign-in or browser shows only in the log.
void HttpGameServices::ShowLeaderboards() {
    if (!IsAuthenticated()) {
        Log::Info("game services: leaderboards need a sign-in");
        return;
    }
    std::string url = session_->BaseUrl() + "/leaderboard";
    // The cloud sign-in is separate and optional here: with user "u1" the address ends in
    // "?currentUser=u1", without one it has no query. Encoding keeps characters such as "&" in an
    // id from splitting the query.
    if (auto user = session_->CloudUserNow()) url += "?currentUser=" + PercentEncode(user->userId);
    auto browser = Services::Get().browser;
    if (!browser || !browser->OpenUrl(url))
        Log::Warning("game services: could not open the leaderboard page");
}

}  // namespace rov
