/*
 * Asks the backend for its health and turns the answer into a dependency status, logging a warning
 * when a reply is anything but a good one.
 */
#include "platform/services/http/cloud_app.h"

#include <utility>

#include "platform/services/http/session.h"

namespace rov {

using namespace http_internal;
using nlohmann::json;

HttpCloudApp::HttpCloudApp(std::shared_ptr<HttpSession> session) : session_(std::move(session)) {}

Task<DependencyStatus> HttpCloudApp::CheckAndFixDependencies() {
    TaskCompletionSource<DependencyStatus> promise;
    Task<DependencyStatus> task = promise.GetTask();
    session_->Send(session_->Call("GET", "/health"), [promise](HttpSession&, const HttpResult& r) mutable {
        if (!r.replied) return void(promise.SetException(r.error));
        json j = ParseJson(r.body);
        // The object check comes first because json::value throws on other kinds of JSON. A
        // successful reply with {} has no "ok", so it counts as unavailable.
        bool ok = Succeeded(r) && j.is_object() && j.value("ok", false) == true;
        if (!ok) Log::Warning("cloud: backend health check answered {}", ReplyError(r));
        promise.SetResult(ok ? DependencyStatus::Available : DependencyStatus::Unavailable);
    });
    return task;
}

}  // namespace rov
