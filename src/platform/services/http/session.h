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

json ParseJson(const std::string& text);

// A reply's text as it may go into a log line or an error: short, no control characters.
std::string Printable(std::string text);

inline bool Succeeded(const HttpResult& r) {
    return r.replied && r.status >= 200 && r.status < 300;
}

// Why a call did not succeed: the transport's reason, or the backend's refusal and its status.
std::string ReplyError(const HttpResult& r);

// The string field `key` of `j`, at most maxBytes long; a required one must be there and not empty.
std::optional<std::string> Field(const json& j, const char* key, std::size_t maxBytes, bool required = true);

// A path segment of the backend: letters, digits, '-', '_' (and '.' when allowDot), not "." or "..".
bool IsSegment(const std::string& s, bool allowDot);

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

    HttpSession(std::string baseUrl, std::string accountPath, HttpServicesOptions options);

    const std::string& BaseUrl() const { return baseUrl_; }
    const HttpServicesOptions& Options() const { return options_; }
    const DeviceAccountFile& AccountFile() const { return accountFile_; }

    HttpCall Call(std::string method, const std::string& path) const;
    static HttpCall WithJson(HttpCall c, const json& body);

    // Sends `call`; `then` runs on a worker, unless the session went away first.
    void Send(HttpCall call, Then then);

    // Sends `call` with the token of `kind`. Without one, a call that needs it is not sent.
    // A 401 reply signs in again once with the device account and retries with the new token.
    void SendAuthorised(TokenKind kind, HttpCall call, bool tokenRequired, Then then);

    std::string Token(TokenKind kind) const;

    // --- the backend's sign-in steps (state is set by the callers) -------------------------------

    using AccountThen = std::function<void(HttpSession&, std::optional<DeviceAccount>, std::string)>;
    using GamesThen = std::function<void(HttpSession&, std::optional<GamesReply>, std::string)>;
    using CloudThen = std::function<void(HttpSession&, std::optional<CloudReply>, std::string)>;

    void Register(AccountThen then);
    void GamesSignIn(const DeviceAccount& a, GamesThen then);
    void CloudSignIn(const std::string& code, CloudThen then);

    // --- state ------------------------------------------------------------------------------------

    void SetGames(const DeviceAccount& a, const GamesReply& g, bool keepCode);
    void ClearGames();
    bool GamesSignedIn() const;
    std::string ServerAuthCode() const;
    std::string AccountId() const;
    std::string AccountName() const;
    void SetCloud(const CloudReply& c);
    void ClearCloud();
    std::optional<CloudUser> CloudUserNow() const;

    // One game-services sign-in at a time: a call while one runs shares its task.
    std::mutex authMutex;
    Task<std::string> pendingAuth;

  private:
    // Signs in again with the device account: new player token and, when a cloud user is signed
    // in, a new cloud token for the same user. Calls waiting on a running refresh share it.
    void Refresh(std::function<void(HttpSession&, bool)> done);
    void FinishRefresh(bool ok);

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
