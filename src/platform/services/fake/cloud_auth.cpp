/*
 * Keeps one signed-in user in memory, shared by sign-in, the getters and sign-out under a single
 * mutex. A sign-in takes its scripted outcome when called, but the user changes only when the work
 * given to Later runs. Token is derived from the stored user, so it follows each sign-in and
 * sign-out.
 */
#include "platform/services/fake/cloud_auth.h"

#include <mutex>
#include <utility>

namespace rov {

struct FakeCloudAuth::State {
    mutable std::mutex mutex;
    std::optional<CloudUser> user;
};

FakeCloudAuth::FakeCloudAuth(std::shared_ptr<FakeWorker> worker)
    : FakeService(std::move(worker)), state_(std::make_shared<State>()) {}

Task<CloudUser> FakeCloudAuth::SignInWithServerAuthCode(const std::string& serverAuthCode) {
    Record("SignInWithServerAuthCode", {{"code", serverAuthCode}});
    // Returns before Next, so an empty code is recorded but uses up no scripted outcome.
    if (serverAuthCode.empty()) return Task<CloudUser>::FromError("missing server auth code");
    auto outcome = signInOutcomes.Next();
    // The lambda holds its own reference to the state, not to the fake, so the state lasts until
    // the work has run.
    return Later<CloudUser>([s = state_, outcome] {
        if (outcome.ok()) {
            std::lock_guard<std::mutex> lock(s->mutex);
            s->user = outcome.value;
        }
        return outcome;
    });
}

std::optional<CloudUser> FakeCloudAuth::CurrentUser() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->user;
}

std::string FakeCloudAuth::Token() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->user ? "token-" + state_->user->userId : std::string();
}

void FakeCloudAuth::SignOut() {
    Record("SignOut");
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->user.reset();
}

}  // namespace rov
