/*
 * Simulates banner, interstitial and rewarded ads as small state machines driven by the game and
 * by the test. FakeAds hands out the ads and keeps a pointer to each, while initialisation state
 * and load scripts sit in a FakeAdsShared that they all hold. A load takes its scripted outcome at
 * the call, but checks initialisation and destruction later, when its task runs on the worker.
 * Interstitial and rewarded ads share the same load, show, close and destroy helpers, and raise
 * their events only after the helper has released the state lock.
 */
#include "platform/services/fake/ads.h"

#include <mutex>
#include <utility>

namespace rov {

using nlohmann::json;

// Held by FakeAds, its ads and the pending tasks, so a task can still finish after the service
// object is gone. The mutex guards the initialized flag, the configuration and the pause flag; the
// scripts are used without taking it.
struct FakeAdsShared {
    std::mutex mutex;
    bool initialized = false;
    AdRequestConfiguration configuration;
    bool pauseApp = false;
    Script<Unit> initialize;
    Script<Unit> bannerLoad;
    Script<Unit> interstitialLoad;
    Script<Unit> rewardedLoad;

    // Takes the mutex itself, so it must not be called with that mutex held.
    bool Initialized() {
        std::lock_guard<std::mutex> lock(mutex);
        return initialized;
    }
};

namespace {

json RequestJson(const std::string& unitId, const AdRequest& request) {
    return {{"unitId", unitId}, {"extras", request.extras}};
}

}  // namespace

// Kept apart from the ad so that a pending load can hold the state without holding the ad.
struct FakeBannerAd::State {
    mutable std::mutex mutex;
    bool loaded = false;
    bool wanted = true;  // a banner shows itself once loaded
    bool destroyed = false;
};

FakeBannerAd::FakeBannerAd(std::string unitId, BannerSize size, AdPosition position,
                           std::shared_ptr<FakeCore> core, std::shared_ptr<FakeAdsShared> shared)
    : unitId_(std::move(unitId)),
      size_(size),
      position_(position),
      core_(std::move(core)),
      shared_(std::move(shared)),
      state_(std::make_shared<State>()) {}

// Calling this before Initialize has finished is allowed: what counts is whether initialisation
// has succeeded by the time the task runs. The scripted outcome is used up even if the load then
// fails for another reason.
Task<Unit> FakeBannerAd::Load(const AdRequest& request) {
    core_->calls.Record("banner.Load", RequestJson(unitId_, request));
    auto outcome = shared_->bannerLoad.Next();
    return ScheduleOutcome<Unit>(*core_->worker, core_->Delay(),
                                 [s = state_, shared = shared_, outcome]() -> Outcome<Unit> {
                                     // Checked before the state lock is taken, so the shared mutex
                                     // and the banner's mutex are never held together here.
                                     if (!shared->Initialized())
                                         return Outcome<Unit>::Fail("not initialised");
                                     std::lock_guard<std::mutex> lock(s->mutex);
                                     // Catches a Destroy that came between the call and this
                                     // point, which would otherwise be undone by setting loaded.
                                     if (s->destroyed) return Outcome<Unit>::Fail("destroyed");
                                     // A failed outcome leaves the flag alone, so a banner loaded
                                     // earlier stays loaded after a failed reload.
                                     if (outcome.ok()) s->loaded = true;
                                     return outcome;
                                 });
}

void FakeBannerAd::Show() {
    core_->calls.Record("banner.Show", {{"unitId", unitId_}});
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->wanted = true;
}

void FakeBannerAd::Hide() {
    core_->calls.Record("banner.Hide", {{"unitId", unitId_}});
    std::lock_guard<std::mutex> lock(state_->mutex);
    // Remembered independently of loading: Hide followed by a successful Load gives a banner that
    // is loaded but not visible until Show.
    state_->wanted = false;
}

void FakeBannerAd::Destroy() {
    core_->calls.Record("banner.Destroy", {{"unitId", unitId_}});
    std::lock_guard<std::mutex> lock(state_->mutex);
    // Never reset, so later loads fail and a later Show cannot make the banner visible.
    state_->destroyed = true;
    state_->loaded = false;
}

bool FakeBannerAd::IsLoaded() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->loaded;
}

bool FakeBannerAd::IsVisible() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->loaded && state_->wanted && !state_->destroyed;
}

bool FakeBannerAd::IsDestroyed() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->destroyed;
}

// A successful load sets loaded, showing trades loaded for showing, and closing clears showing.
// Destroyed is final.
struct FakeFullScreenState {
    mutable std::mutex mutex;
    bool loaded = false;
    bool showing = false;
    bool destroyed = false;
};

namespace {

// The script is read only before the task is scheduled and is not captured; the task keeps the
// ad's state and the shared part alive through its own pointers.
Task<Unit> LoadFullScreen(const char* kind, const std::string& unitId, const AdRequest& request,
                          const std::shared_ptr<FakeCore>& core, const std::shared_ptr<FakeAdsShared>& shared,
                          Script<Unit>& script, const std::shared_ptr<FakeFullScreenState>& state) {
    core->calls.Record(std::string(kind) + ".Load", RequestJson(unitId, request));
    auto outcome = script.Next();
    return ScheduleOutcome<Unit>(*core->worker, core->Delay(), [state, shared, outcome]() -> Outcome<Unit> {
        if (!shared->Initialized()) return Outcome<Unit>::Fail("not initialised");
        std::lock_guard<std::mutex> lock(state->mutex);
        if (state->destroyed) return Outcome<Unit>::Fail("destroyed");
        if (outcome.ok()) state->loaded = true;
        return outcome;
    });
}

// True when the ad was loaded and is now on screen (and used up).
bool ShowFullScreen(const char* kind, const std::string& unitId, const std::shared_ptr<FakeCore>& core,
                    FakeFullScreenState& state) {
    core->calls.Record(std::string(kind) + ".Show", {{"unitId", unitId}});
    std::lock_guard<std::mutex> lock(state.mutex);
    // The call is recorded even when refused. After one load, a first Show succeeds and a second
    // fails because loaded was cleared; if the ad is reloaded while on screen, Show still fails
    // until it is closed.
    if (!state.loaded || state.destroyed || state.showing) return false;
    state.loaded = false;
    state.showing = true;
    return true;
}

// True when the ad was showing.
bool CloseFullScreen(FakeFullScreenState& state) {
    // Reading and clearing under one lock means that two closes of the same showing yield true
    // only once, hence one closed event.
    std::lock_guard<std::mutex> lock(state.mutex);
    bool was = state.showing;
    state.showing = false;
    return was;
}

void DestroyFullScreen(const char* kind, const std::string& unitId, const std::shared_ptr<FakeCore>& core,
                       FakeFullScreenState& state) {
    core->calls.Record(std::string(kind) + ".Destroy", {{"unitId", unitId}});
    std::lock_guard<std::mutex> lock(state.mutex);
    state.destroyed = true;
    state.loaded = false;
    // A later SimulateClose therefore finds nothing showing and raises no closed event; Destroy
    // raises none itself.
    state.showing = false;
}

}  // namespace

FakeInterstitialAd::FakeInterstitialAd(std::string unitId, std::shared_ptr<FakeCore> core,
                                       std::shared_ptr<FakeAdsShared> shared)
    : unitId_(std::move(unitId)),
      core_(std::move(core)),
      shared_(std::move(shared)),
      state_(std::make_shared<FakeFullScreenState>()) {}

Task<Unit> FakeInterstitialAd::Load(const AdRequest& request) {
    return LoadFullScreen("interstitial", unitId_, request, core_, shared_, shared_->interstitialLoad,
                          state_);
}

bool FakeInterstitialAd::IsLoaded() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->loaded;
}

void FakeInterstitialAd::Show() {
    if (ShowFullScreen("interstitial", unitId_, core_, *state_)) RaiseOpened();
}

void FakeInterstitialAd::Destroy() {
    DestroyFullScreen("interstitial", unitId_, core_, *state_);
}

bool FakeInterstitialAd::IsShowing() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->showing;
}

bool FakeInterstitialAd::IsDestroyed() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->destroyed;
}

void FakeInterstitialAd::SimulateClose() {
    if (CloseFullScreen(*state_)) RaiseClosed();
}

FakeRewardedAd::FakeRewardedAd(std::string unitId, std::shared_ptr<FakeCore> core,
                               std::shared_ptr<FakeAdsShared> shared)
    : unitId_(std::move(unitId)),
      core_(std::move(core)),
      shared_(std::move(shared)),
      state_(std::make_shared<FakeFullScreenState>()) {}

Task<Unit> FakeRewardedAd::Load(const AdRequest& request) {
    return LoadFullScreen("rewarded", unitId_, request, core_, shared_, shared_->rewardedLoad, state_);
}

bool FakeRewardedAd::IsLoaded() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->loaded;
}

void FakeRewardedAd::Show() {
    if (ShowFullScreen("rewarded", unitId_, core_, *state_)) RaiseOpened();
}

void FakeRewardedAd::Destroy() {
    DestroyFullScreen("rewarded", unitId_, core_, *state_);
}

bool FakeRewardedAd::IsShowing() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->showing;
}

bool FakeRewardedAd::IsDestroyed() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->destroyed;
}

void FakeRewardedAd::SimulateEarnReward(AdReward reward) {
    // Leaves the state unchanged, so each call while the ad is showing raises another reward. It
    // has to come before SimulateClose, after which it does nothing.
    if (IsShowing()) RaiseUserEarnedReward(std::move(reward));
}

void FakeRewardedAd::SimulateClose() {
    if (CloseFullScreen(*state_)) RaiseClosed();
}

// The public script members are references into the shared part, so outcomes queued through them
// are the ones the ads consume.
FakeAds::FakeAds(std::shared_ptr<FakeWorker> worker)
    : FakeService(std::move(worker)),
      shared_(std::make_shared<FakeAdsShared>()),
      initializeOutcomes(shared_->initialize),
      bannerLoadOutcomes(shared_->bannerLoad),
      interstitialLoadOutcomes(shared_->interstitialLoad),
      rewardedLoadOutcomes(shared_->rewardedLoad) {}

// Returns a copy of the list, in order of creation. Destroyed banners remain in it, so a test can
// still examine them.
std::vector<std::shared_ptr<FakeBannerAd>> FakeAds::Banners() const {
    std::lock_guard<std::mutex> lock(madeMutex_);
    return banners_;
}

std::vector<std::shared_ptr<FakeInterstitialAd>> FakeAds::Interstitials() const {
    std::lock_guard<std::mutex> lock(madeMutex_);
    return interstitials_;
}

std::vector<std::shared_ptr<FakeRewardedAd>> FakeAds::Rewardeds() const {
    std::lock_guard<std::mutex> lock(madeMutex_);
    return rewardeds_;
}

AdRequestConfiguration FakeAds::RequestConfiguration() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->configuration;
}

bool FakeAds::PauseAppWhileFullScreen() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->pauseApp;
}

void FakeAds::SetRequestConfiguration(const AdRequestConfiguration& configuration) {
    // The log entry carries only the child-directed tag; RequestConfiguration() returns the whole
    // stored value.
    Record("SetRequestConfiguration",
           {{"tagForChildDirectedTreatment", configuration.tagForChildDirectedTreatment}});
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->configuration = configuration;
}

void FakeAds::SetPauseAppWhileFullScreen(bool pause) {
    Record("SetPauseAppWhileFullScreen", {{"pause", pause}});
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->pauseApp = pause;
}

Task<Unit> FakeAds::Initialize() {
    Record("Initialize");
    auto outcome = shared_->initialize.Next();
    // Captures the shared part rather than this, so the task does not depend on the service
    // object. A failed outcome does not clear an earlier success.
    return Later<Unit>([shared = shared_, outcome] {
        if (outcome.ok()) {
            std::lock_guard<std::mutex> lock(shared->mutex);
            shared->initialized = true;
        }
        return outcome;
    });
}

bool FakeAds::IsInitialized() const {
    return shared_->Initialized();
}

std::shared_ptr<BannerAd> FakeAds::CreateBanner(const std::string& unitId, BannerSize size,
                                                AdPosition position) {
    Record("CreateBanner", {{"unitId", unitId}});
    // Creation works before Initialize; only loading requires it. The game and the list get the
    // same object, so the test sees the state changes the game causes.
    auto ad = std::make_shared<FakeBannerAd>(unitId, size, position, Core(), shared_);
    std::lock_guard<std::mutex> lock(madeMutex_);
    banners_.push_back(ad);
    return ad;
}

std::shared_ptr<InterstitialAd> FakeAds::CreateInterstitial(const std::string& unitId) {
    Record("CreateInterstitial", {{"unitId", unitId}});
    auto ad = std::make_shared<FakeInterstitialAd>(unitId, Core(), shared_);
    std::lock_guard<std::mutex> lock(madeMutex_);
    interstitials_.push_back(ad);
    return ad;
}

std::shared_ptr<RewardedAd> FakeAds::CreateRewarded(const std::string& unitId) {
    Record("CreateRewarded", {{"unitId", unitId}});
    // The ad receives the shared part but no pointer back to this service, and the list below
    // keeps it alive even if the game drops it.
    auto ad = std::make_shared<FakeRewardedAd>(unitId, Core(), shared_);
    std::lock_guard<std::mutex> lock(madeMutex_);
    rewardeds_.push_back(ad);
    return ad;
}

}  // namespace rov
