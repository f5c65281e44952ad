/*
 * Trades a server auth code for a cloud user and keeps the result in the session, not in this
 * object. Services sharing that session therefore share the sign-in, and signing out here ends it
 * for them too. Empty or overlong codes fault at once, without a request.
 */
#include "platform/services/http/cloud_auth.h"

#include <utility>

#include "platform/services/http/session.h"

namespace rov {

using namespace http_internal;
using nlohmann::json;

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
                              // The session is updated before the promise finishes, so code that
                              // continues on the task already finds the new user and token there.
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

}  // namespace rov
