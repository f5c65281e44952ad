/*
 * Simulates a player session: a signed-in flag, an auth code, an identity and a list of unlocked
 * achievements, all behind one mutex. Authenticate and UnlockAchievement take a scripted outcome
 * at the call and apply it in deferred work, while SignOut and the test setters act at once. The
 * identity is stored whether or not anyone is signed in, and the getters hide it until the flag is
 * set.
 */
#include "platform/services/fake/game_services.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace rov {

// Invariant: authCode is empty whenever authenticated is false. Code that clears the flag must
// clear the code too, since ServerAuthCode returns it without checking the flag.
struct FakeGameServices::State {
    mutable std::mutex mutex;
    bool authenticated = false;
    std::string authCode;
    std::string userId = "game-player-1";
    std::string userName = "Player One";
    std::vector<std::string> unlocked;
};

FakeGameServices::FakeGameServices(std::shared_ptr<FakeWorker> worker)
    : FakeService(std::move(worker)), state_(std::make_shared<State>()) {}

// Changes only the identity; the session flag stays as it was, so a signed-in player appears under
// the new id at once.
void FakeGameServices::SetUser(std::string id, std::string name) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->userId = std::move(id);
    state_->userName = std::move(name);
}

void FakeGameServices::SetAuthenticated(bool authenticated, std::string authCode) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->authenticated = authenticated;
    // A code passed along with false is dropped, which keeps the signed-out state free of a code.
    state_->authCode = authenticated ? std::move(authCode) : std::string();
}

std::vector<std::string> FakeGameServices::UnlockedAchievements() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->unlocked;
}

void FakeGameServices::Activate(const GameServicesConfig& config) {
    Record("Activate",
           {{"requestServerAuthCode", config.requestServerAuthCode}, {"forceRefresh", config.forceRefresh}});
}

Task<std::string> FakeGameServices::Authenticate() {
    Record("Authenticate");
    auto outcome = authenticateOutcomes.Next();
    return Later<std::string>([s = state_, outcome] {
        // A failed or cancelled outcome leaves an existing session and its code untouched.
        if (outcome.ok()) {
            std::lock_guard<std::mutex> lock(s->mutex);
            s->authenticated = true;
            s->authCode = outcome.value;
        }
        return outcome;
    });
}

bool FakeGameServices::IsAuthenticated() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->authenticated;
}

std::string FakeGameServices::ServerAuthCode() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->authCode;
}

std::string FakeGameServices::UserId() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->authenticated ? state_->userId : std::string();
}

std::string FakeGameServices::UserName() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->authenticated ? state_->userName : std::string();
}

void FakeGameServices::SignOut() {
    Record("SignOut");
    std::lock_guard<std::mutex> lock(state_->mutex);
    // The identity and the unlocked list survive, so signing in again shows the same player and
    // achievements.
    state_->authenticated = false;
    state_->authCode.clear();
}

Task<Unit> FakeGameServices::UnlockAchievement(const std::string& achievementId) {
    Record("UnlockAchievement", {{"id", achievementId}});
    auto outcome = achievementOutcomes.Next();
    return Later<Unit>([s = state_, outcome, achievementId]() -> Outcome<Unit> {
        // A scripted failure takes precedence over the sign-in check, so its own error is what the
        // caller sees.
        if (!outcome.ok()) return outcome;
        std::lock_guard<std::mutex> lock(s->mutex);
        if (!s->authenticated) return Outcome<Unit>::Fail("not signed in");
        // Unlocking twice succeeds but is stored once: "a", "b", "a" leaves "a", "b", in order of
        // first unlock.
        if (std::find(s->unlocked.begin(), s->unlocked.end(), achievementId) == s->unlocked.end()) {
            s->unlocked.push_back(achievementId);
        }
        return outcome;
    });
}

void FakeGameServices::ShowLeaderboards() {
    Record("ShowLeaderboards");
}

}  // namespace rov
