/*
 * Keeps configuration strings in two layers, the values last fetched and the defaults beneath
 * them, and answers lookups from memory. FetchAndActivate gets the whole set from the backend
 * without a token, checks it in a local map and puts it in place under the lock. The reply handler
 * holds the shared state, not the object, so it does not depend on the HttpRemoteConfig still
 * being there.
 */
#include "platform/services/http/remote_config.h"

#include <utility>

#include "platform/services/http/session.h"

namespace rov {

using namespace http_internal;
using nlohmann::json;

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
        // Counted from the last successful reply, so a failed fetch may be repeated at once. With
        // an interval of 60 s and a success 20 s ago this returns false; an interval of 0 turns
        // the check off.
        if (state_->lastFetch && interval.count() > 0 &&
            std::chrono::steady_clock::now() - *state_->lastFetch < interval) {
            return Task<bool>::FromResult(false);
        }
        if (state_->settings.fetchTimeout.count() > 0) call.timeout = state_->settings.fetchTimeout;
    }
    TaskCompletionSource<bool> promise;
    Task<bool> task = promise.GetTask();
    session_->Send(std::move(call), [promise, state = state_](HttpSession&, const HttpResult& r) mutable {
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
            // The first activation counts as a change even when the reply is `{}`. Later ones do
            // so only if a key or value differs, which has to be compared before `fetched` is
            // moved away.
            changed = !state->activated || state->active != fetched;
            state->active = std::move(fetched);
            state->activated = true;
            state->lastFetch = std::chrono::steady_clock::now();
        }
        // Outside the lock, because a continuation may call GetString, which takes it.
        promise.SetResult(changed);
    });
    return task;
}

std::string HttpRemoteConfig::GetString(const std::string& key) const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    // An active value wins even when it is an empty string; a key the last fetch left out falls
    // back to its default.
    if (auto it = state_->active.find(key); it != state_->active.end()) return it->second;
    if (auto it = state_->defaults.find(key); it != state_->defaults.end()) return it->second;
    return {};
}

}  // namespace rov
