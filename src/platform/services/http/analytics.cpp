/*
 * Posts each event as JSON to the backend's analytics path. LogEvent is Send with the task thrown
 * away, so its caller learns of a failure only from the log. A refusal by the backend is logged
 * here, while a transport failure just faults the task.
 */
#include "platform/services/http/analytics.h"

#include <utility>

#include "platform/services/http/session.h"

namespace rov {

using namespace http_internal;
using nlohmann::json;

HttpAnalytics::HttpAnalytics(std::shared_ptr<HttpSession> session) : session_(std::move(session)) {}

void HttpAnalytics::LogEvent(const std::string& name, const json& parameters) {
    Send(name, parameters);
}

Task<Unit> HttpAnalytics::Send(const std::string& name, const json& parameters) {
    json body{{"name", name}};
    // Null parameters leave the key out altogether, so the body is then only the name.
    if (!parameters.is_null()) body["parameters"] = parameters;
    HttpCall call;
    try {
        // The json library throws when it serialises text that is not valid UTF-8; catching that
        // here turns it into a faulted task, so LogEvent's caller sees no exception.
        call = HttpSession::WithJson(session_->Call("POST", "/analytics"), body);
    } catch (const json::exception&) {
        Log::Warning("analytics: event {} dropped, not valid UTF-8", Printable(name));
        return Task<Unit>::FromError("event not valid UTF-8");
    }
    TaskCompletionSource<Unit> promise;
    Task<Unit> task = promise.GetTask();
    // Signed in, the event carries the user; otherwise it is stored anonymously.
    session_->SendAuthorised(TokenKind::Cloud, std::move(call), false,
                             [promise, shown = Printable(name)](HttpSession&, const HttpResult& r) mutable {
                                 if (Succeeded(r)) return void(promise.SetResult(Unit{}));
                                 std::string why = ReplyError(r);
                                 if (r.replied) Log::Warning("analytics: event {} refused: {}", shown, why);
                                 promise.SetException(std::move(why));
                             });
    return task;
}

}  // namespace rov
