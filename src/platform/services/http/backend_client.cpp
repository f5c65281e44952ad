/*
 * Copies a caller's request into a session call, sends it and hands the reply back through a
 * promise. The status is not examined here, so a 500 reply still succeeds the task and callers
 * have to check Ok() themselves.
 */
#include "platform/services/http/backend_client.h"

#include <utility>

#include "platform/services/http/session.h"

namespace rov {

using namespace http_internal;
using nlohmann::json;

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
    // Zero or a negative time-out means the transport's own bound. With a bound of 15000 ms, 10000
    // stays, 60000 becomes 15000 and 0 becomes 15000.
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
