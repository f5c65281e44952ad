#include "platform/services/fake.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace rov {

using nlohmann::json;

// ---------------------------------------------------------------------------------------------
// Game services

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

void FakeGameServices::SetUser(std::string id, std::string name) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->userId = std::move(id);
    state_->userName = std::move(name);
}

void FakeGameServices::SetAuthenticated(bool authenticated, std::string authCode) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->authenticated = authenticated;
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
    state_->authenticated = false;
    state_->authCode.clear();
}

Task<Unit> FakeGameServices::UnlockAchievement(const std::string& achievementId) {
    Record("UnlockAchievement", {{"id", achievementId}});
    auto outcome = achievementOutcomes.Next();
    return Later<Unit>([s = state_, outcome, achievementId]() -> Outcome<Unit> {
        if (!outcome.ok()) return outcome;
        std::lock_guard<std::mutex> lock(s->mutex);
        if (!s->authenticated) return Outcome<Unit>::Fail("not signed in");
        if (std::find(s->unlocked.begin(), s->unlocked.end(), achievementId) == s->unlocked.end()) {
            s->unlocked.push_back(achievementId);
        }
        return outcome;
    });
}

void FakeGameServices::ShowLeaderboards() {
    Record("ShowLeaderboards");
}

// ---------------------------------------------------------------------------------------------
// Cloud app and auth

FakeCloudApp::FakeCloudApp(std::shared_ptr<FakeWorker> worker) : FakeService(std::move(worker)) {}

Task<DependencyStatus> FakeCloudApp::CheckAndFixDependencies() {
    Record("CheckAndFixDependencies");
    auto outcome = checkOutcomes.Next();
    return Later<DependencyStatus>([outcome] { return outcome; });
}

struct FakeCloudAuth::State {
    mutable std::mutex mutex;
    std::optional<CloudUser> user;
};

FakeCloudAuth::FakeCloudAuth(std::shared_ptr<FakeWorker> worker)
    : FakeService(std::move(worker)), state_(std::make_shared<State>()) {}

Task<CloudUser> FakeCloudAuth::SignInWithServerAuthCode(const std::string& serverAuthCode) {
    Record("SignInWithServerAuthCode", {{"code", serverAuthCode}});
    if (serverAuthCode.empty()) return Task<CloudUser>::FromError("missing server auth code");
    auto outcome = signInOutcomes.Next();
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

// ---------------------------------------------------------------------------------------------
// Realtime database

namespace {

// Empty objects and nulls are "nothing stored", as in the real tree.
json Normalise(const json& v) {
    if (!v.is_object()) return v;
    json out = json::object();
    for (auto it = v.begin(); it != v.end(); ++it) {
        json child = Normalise(it.value());
        if (!child.is_null()) out[it.key()] = std::move(child);
    }
    return out.empty() ? json() : out;
}

json ReadTree(const json& root, const std::vector<std::string>& keys) {
    const json* node = &root;
    for (const auto& k : keys) {
        if (!node->is_object()) return json();
        auto it = node->find(k);
        if (it == node->end()) return json();
        node = &*it;
    }
    return Normalise(*node);
}

void WriteTree(json& root, const std::vector<std::string>& keys, const json& raw) {
    json value = Normalise(raw);
    if (keys.empty()) {
        root = value.is_null() ? json::object() : value;
        return;
    }
    if (value.is_null()) {
        std::vector<std::pair<json*, std::string>> chain;
        json* node = &root;
        for (const auto& k : keys) {
            if (!node->is_object()) return;
            auto it = node->find(k);
            if (it == node->end()) return;
            chain.emplace_back(node, k);
            node = &*it;
        }
        chain.back().first->erase(chain.back().second);
        // Parents left empty disappear too.
        for (std::size_t i = chain.size() - 1; i-- > 0;) {
            if (!chain[i + 1].first->empty()) break;
            chain[i].first->erase(chain[i].second);
        }
        return;
    }
    json* node = &root;
    for (const auto& k : keys) {
        if (!node->is_object()) *node = json::object();  // a write below a leaf replaces the leaf
        node = &(*node)[k];
    }
    *node = std::move(value);
}

}  // namespace

struct FakeRealtimeDatabase::State {
    mutable std::mutex mutex;
    json root = json::object();
    bool online = true;
};

FakeRealtimeDatabase::FakeRealtimeDatabase(std::shared_ptr<FakeWorker> worker)
    : FakeService(std::move(worker)), state_(std::make_shared<State>()) {}

void FakeRealtimeDatabase::Seed(const std::string& path, const json& value) {
    auto keys = SplitDatabasePath(path);
    if (!keys) return;
    std::lock_guard<std::mutex> lock(state_->mutex);
    WriteTree(state_->root, *keys, value);
}

json FakeRealtimeDatabase::Peek(const std::string& path) const {
    auto keys = SplitDatabasePath(path);
    if (!keys) return json();
    std::lock_guard<std::mutex> lock(state_->mutex);
    return ReadTree(state_->root, *keys);
}

bool FakeRealtimeDatabase::IsOnline() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->online;
}

void FakeRealtimeDatabase::GoOnline() {
    Record("GoOnline");
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->online = true;
}

void FakeRealtimeDatabase::GoOffline() {
    Record("GoOffline");
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->online = false;
}

Task<json> FakeRealtimeDatabase::GetValue(const std::string& path) {
    Record("GetValue", {{"path", path}, {"online", IsOnline()}});
    auto keys = SplitDatabasePath(path);
    if (!keys) return Task<json>::FromError("invalid database path: " + path);
    auto gate = getOutcomes.Next();
    return Later<json>([s = state_, gate, keys = *keys]() -> Outcome<json> {
        if (!gate.ok()) return Outcome<json>{gate.status, json(), gate.error};
        std::lock_guard<std::mutex> lock(s->mutex);
        return Outcome<json>::Ok(ReadTree(s->root, keys));
    });
}

Task<Unit> FakeRealtimeDatabase::SetValue(const std::string& path, const json& value) {
    Record("SetValue", {{"path", path}, {"value", value}, {"online", IsOnline()}});
    auto keys = SplitDatabasePath(path);
    if (!keys) return Task<Unit>::FromError("invalid database path: " + path);
    auto gate = setOutcomes.Next();
    return Later<Unit>([s = state_, gate, keys = *keys, value]() -> Outcome<Unit> {
        if (!gate.ok()) return gate;
        std::lock_guard<std::mutex> lock(s->mutex);
        WriteTree(s->root, keys, value);
        return gate;
    });
}

// ---------------------------------------------------------------------------------------------
// File store

struct FakeFileStore::State {
    mutable std::mutex mutex;
    std::map<std::string, Bytes> files;
};

FakeFileStore::FakeFileStore(std::shared_ptr<FakeWorker> worker)
    : FakeService(std::move(worker)), state_(std::make_shared<State>()) {}

void FakeFileStore::Seed(const std::string& path, Bytes data) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->files[path] = std::move(data);
}

std::optional<Bytes> FakeFileStore::Peek(const std::string& path) const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    auto it = state_->files.find(path);
    if (it == state_->files.end()) return std::nullopt;
    return it->second;
}

std::vector<std::string> FakeFileStore::Paths() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    std::vector<std::string> out;
    for (const auto& [path, data] : state_->files) out.push_back(path);
    return out;
}

Task<Unit> FakeFileStore::PutBytes(const std::string& path, Bytes data) {
    Record("PutBytes", {{"path", path}, {"size", data.size()}});
    if (path.empty()) return Task<Unit>::FromError("empty file path");
    auto gate = putOutcomes.Next();
    return Later<Unit>([s = state_, gate, path, data = std::move(data)]() mutable -> Outcome<Unit> {
        if (!gate.ok()) return gate;
        std::lock_guard<std::mutex> lock(s->mutex);
        s->files[path] = std::move(data);
        return gate;
    });
}

Task<Bytes> FakeFileStore::GetBytes(const std::string& path, std::size_t maxBytes) {
    Record("GetBytes", {{"path", path}, {"maxBytes", maxBytes}});
    if (path.empty()) return Task<Bytes>::FromError("empty file path");
    auto gate = getOutcomes.Next();
    return Later<Bytes>([s = state_, gate, path, maxBytes]() -> Outcome<Bytes> {
        if (!gate.ok()) return Outcome<Bytes>{gate.status, Bytes(), gate.error};
        std::lock_guard<std::mutex> lock(s->mutex);
        auto it = s->files.find(path);
        if (it == s->files.end()) return Outcome<Bytes>::Fail(std::string(kNoFileError) + path);
        if (it->second.size() > maxBytes)
            return Outcome<Bytes>::Fail("file at " + path + " exceeds the size limit");
        return Outcome<Bytes>::Ok(it->second);
    });
}

// ---------------------------------------------------------------------------------------------
// Remote configuration

struct FakeRemoteConfig::State {
    mutable std::mutex mutex;
    std::map<std::string, std::string> defaults;
    std::map<std::string, std::string> server;
    std::map<std::string, std::string> active;
    bool activated = false;
};

FakeRemoteConfig::FakeRemoteConfig(std::shared_ptr<FakeWorker> worker)
    : FakeService(std::move(worker)), state_(std::make_shared<State>()) {}

void FakeRemoteConfig::SetServerValue(const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->server[key] = value;
}

void FakeRemoteConfig::ClearServerValues() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->server.clear();
}

void FakeRemoteConfig::SetDefaults(const std::map<std::string, std::string>& defaults) {
    Record("SetDefaults", {{"defaults", defaults}});
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->defaults = defaults;
}

Task<Unit> FakeRemoteConfig::SetSettings(const RemoteConfigSettings& settings) {
    Record("SetSettings", {{"minimumFetchIntervalMs", settings.minimumFetchInterval.count()},
                           {"fetchTimeoutMs", settings.fetchTimeout.count()}});
    auto outcome = settingsOutcomes.Next();
    return Later<Unit>([outcome] { return outcome; });
}

Task<bool> FakeRemoteConfig::FetchAndActivate() {
    Record("FetchAndActivate");
    auto gate = fetchOutcomes.Next();
    return Later<bool>([s = state_, gate]() -> Outcome<bool> {
        if (!gate.ok()) return Outcome<bool>{gate.status, false, gate.error};
        std::lock_guard<std::mutex> lock(s->mutex);
        bool changed = !s->activated || s->active != s->server;
        s->active = s->server;
        s->activated = true;
        return Outcome<bool>::Ok(changed);
    });
}

std::string FakeRemoteConfig::GetString(const std::string& key) const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (auto it = state_->active.find(key); it != state_->active.end()) return it->second;
    if (auto it = state_->defaults.find(key); it != state_->defaults.end()) return it->second;
    return {};
}

// ---------------------------------------------------------------------------------------------
// Invitation links, analytics

FakeInvitationLinks::FakeInvitationLinks(std::shared_ptr<FakeWorker> worker)
    : FakeService(std::move(worker)) {}

void FakeInvitationLinks::Receive(std::string deepLink) {
    hub_.Raise(std::move(deepLink));
}

std::string FakeInvitationLinks::BuildLongLink(const LongLinkParameters& p) const {
    Core()->calls.Record("BuildLongLink", {{"domainUriPrefix", p.domainUriPrefix},
                                           {"link", p.link},
                                           {"packageName", p.packageName},
                                           {"fallbackUrl", p.fallbackUrl},
                                           {"minimumVersion", p.minimumVersion}});
    return ComposeLongLink(p);
}

int FakeInvitationLinks::SubscribeReceived(Handler handler) {
    Record("SubscribeReceived");
    return hub_.Subscribe(std::move(handler));
}

void FakeInvitationLinks::UnsubscribeReceived(int token) {
    Record("UnsubscribeReceived", {{"token", token}});
    hub_.Unsubscribe(token);
}

FakeAnalytics::FakeAnalytics(std::shared_ptr<FakeWorker> worker) : FakeService(std::move(worker)) {}

void FakeAnalytics::LogEvent(const std::string& name, const json& parameters) {
    Record("LogEvent", {{"name", name}, {"parameters", parameters}});
}

// ---------------------------------------------------------------------------------------------
// Ads

struct FakeAdsShared {
    std::mutex mutex;
    bool initialized = false;
    AdRequestConfiguration configuration;
    bool pauseApp = false;
    Script<Unit> initialize;
    Script<Unit> bannerLoad;
    Script<Unit> interstitialLoad;
    Script<Unit> rewardedLoad;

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

Task<Unit> FakeBannerAd::Load(const AdRequest& request) {
    core_->calls.Record("banner.Load", RequestJson(unitId_, request));
    auto outcome = shared_->bannerLoad.Next();
    return ScheduleOutcome<Unit>(*core_->worker, core_->Delay(),
                                 [s = state_, shared = shared_, outcome]() -> Outcome<Unit> {
                                     if (!shared->Initialized())
                                         return Outcome<Unit>::Fail("not initialised");
                                     std::lock_guard<std::mutex> lock(s->mutex);
                                     if (s->destroyed) return Outcome<Unit>::Fail("destroyed");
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
    state_->wanted = false;
}

void FakeBannerAd::Destroy() {
    core_->calls.Record("banner.Destroy", {{"unitId", unitId_}});
    std::lock_guard<std::mutex> lock(state_->mutex);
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

struct FakeFullScreenState {
    mutable std::mutex mutex;
    bool loaded = false;
    bool showing = false;
    bool destroyed = false;
};

namespace {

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
    if (!state.loaded || state.destroyed || state.showing) return false;
    state.loaded = false;
    state.showing = true;
    return true;
}

// True when the ad was showing.
bool CloseFullScreen(FakeFullScreenState& state) {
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
    if (IsShowing()) RaiseUserEarnedReward(std::move(reward));
}

void FakeRewardedAd::SimulateClose() {
    if (CloseFullScreen(*state_)) RaiseClosed();
}

FakeAds::FakeAds(std::shared_ptr<FakeWorker> worker)
    : FakeService(std::move(worker)),
      shared_(std::make_shared<FakeAdsShared>()),
      initializeOutcomes(shared_->initialize),
      bannerLoadOutcomes(shared_->bannerLoad),
      interstitialLoadOutcomes(shared_->interstitialLoad),
      rewardedLoadOutcomes(shared_->rewardedLoad) {}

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
    auto ad = std::make_shared<FakeRewardedAd>(unitId, Core(), shared_);
    std::lock_guard<std::mutex> lock(madeMutex_);
    rewardeds_.push_back(ad);
    return ad;
}

// ---------------------------------------------------------------------------------------------
// Purchases

struct FakePurchases::State {
    struct StoreEntry {
        std::string price;
        bool available = true;
    };
    mutable std::mutex mutex;
    bool initialized = false;
    std::map<std::string, StoreEntry> catalogue;
    std::vector<Product> products;
    std::vector<Purchase> unfinished;
    std::vector<Purchase> pending;
    PurchaseHandler onPurchase;
    FailureHandler onFailure;
    int nextTransaction = 1;

    std::string NewTransactionId() { return "transaction-" + std::to_string(nextTransaction++); }
};

namespace {

// On the main thread; the handler in place then decides. Without one the purchase stays pending.
void DeliverPurchase(const std::shared_ptr<FakePurchases::State>& s, Purchase purchase) {
    MainThreadDispatcher::Post([s, purchase] {
        PurchaseService::PurchaseHandler handler;
        {
            std::lock_guard<std::mutex> lock(s->mutex);
            handler = s->onPurchase;
        }
        auto result = handler ? handler(purchase) : PurchaseProcessingResult::Pending;
        if (result == PurchaseProcessingResult::Pending) {
            std::lock_guard<std::mutex> lock(s->mutex);
            s->pending.push_back(purchase);
        }
    });
}

void DeliverFailure(const std::shared_ptr<FakePurchases::State>& s, std::string productId,
                    PurchaseFailureReason reason) {
    MainThreadDispatcher::Post([s, productId, reason] {
        PurchaseService::FailureHandler handler;
        {
            std::lock_guard<std::mutex> lock(s->mutex);
            handler = s->onFailure;
        }
        if (handler) handler(productId, reason);
    });
}

}  // namespace

FakePurchases::FakePurchases(std::shared_ptr<FakeWorker> worker)
    : FakeService(std::move(worker)), state_(std::make_shared<State>()) {}

void FakePurchases::SetStoreProduct(const std::string& productId, std::string price, bool available) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->catalogue[productId] = State::StoreEntry{std::move(price), available};
}

void FakePurchases::AddUnfinishedPurchase(const std::string& productId) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->unfinished.push_back(Purchase{productId, state_->NewTransactionId()});
}

void FakePurchases::SetPurchaseHandler(PurchaseHandler handler) {
    Record("SetPurchaseHandler");
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->onPurchase = std::move(handler);
}

void FakePurchases::SetFailureHandler(FailureHandler handler) {
    Record("SetFailureHandler");
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->onFailure = std::move(handler);
}

Task<Unit> FakePurchases::Initialize(const std::vector<ProductDefinition>& definitions) {
    json ids = json::array();
    for (const auto& d : definitions) ids.push_back(d.id);
    Record("Initialize", {{"products", ids}});
    auto outcome = initializeOutcomes.Next();
    return Later<Unit>([s = state_, outcome, definitions] {
        if (!outcome.ok()) return outcome;
        std::vector<Purchase> deliver;
        {
            std::lock_guard<std::mutex> lock(s->mutex);
            s->products.clear();
            for (const auto& d : definitions) {
                Product p;
                p.id = d.id;
                p.type = d.type;
                p.localizedTitle = d.id;
                if (auto it = s->catalogue.find(d.id); it != s->catalogue.end()) {
                    p.availableToPurchase = it->second.available;
                    p.localizedPriceString = it->second.price;
                }
                s->products.push_back(std::move(p));
            }
            s->initialized = true;
            deliver.swap(s->unfinished);
        }
        for (auto& p : deliver) DeliverPurchase(s, std::move(p));
        return outcome;
    });
}

bool FakePurchases::IsInitialized() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->initialized;
}

std::vector<Product> FakePurchases::Products() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->products;
}

std::optional<Product> FakePurchases::FindProduct(const std::string& productId) const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    for (const auto& p : state_->products) {
        if (p.id == productId) return p;
    }
    return std::nullopt;
}

void FakePurchases::InitiatePurchase(const std::string& productId) {
    Record("InitiatePurchase", {{"productId", productId}});
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        if (!state_->initialized) {
            DeliverFailure(state_, productId, PurchaseFailureReason::Unavailable);
            return;
        }
        auto it = std::find_if(state_->products.begin(), state_->products.end(),
                               [&](const Product& p) { return p.id == productId; });
        if (it == state_->products.end() || !it->availableToPurchase) {
            DeliverFailure(state_, productId, PurchaseFailureReason::ProductUnavailable);
            return;
        }
    }
    auto outcome = purchaseOutcomes.Next();
    Worker().Schedule(Delay(), [s = state_, outcome, productId] {
        if (outcome.status == TaskStatus::Succeeded) {
            std::string id;
            {
                std::lock_guard<std::mutex> lock(s->mutex);
                id = s->NewTransactionId();
            }
            DeliverPurchase(s, Purchase{productId, id});
        } else {
            DeliverFailure(s, productId,
                           outcome.status == TaskStatus::Canceled ? PurchaseFailureReason::UserCancelled
                                                                  : PurchaseFailureReason::PaymentDeclined);
        }
    });
}

std::vector<Purchase> FakePurchases::PendingPurchases() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->pending;
}

void FakePurchases::ConfirmPendingPurchase(const std::string& transactionId) {
    Record("ConfirmPendingPurchase", {{"transactionId", transactionId}});
    std::lock_guard<std::mutex> lock(state_->mutex);
    auto& p = state_->pending;
    p.erase(std::remove_if(p.begin(), p.end(),
                           [&](const Purchase& x) { return x.transactionId == transactionId; }),
            p.end());
}

// ---------------------------------------------------------------------------------------------
// Notifications, share, HTTP, browser

FakeLocalNotifications::FakeLocalNotifications(std::shared_ptr<FakeWorker> worker)
    : FakeService(std::move(worker)) {}

int FakeLocalNotifications::Schedule(const LocalNotification& n) {
    Record("Schedule", {{"title", n.title}, {"message", n.message}, {"delaySeconds", n.delay.count()}});
    std::lock_guard<std::mutex> lock(mutex_);
    int id = nextId_++;
    scheduled_.push_back(ScheduledNotification{id, n, std::chrono::system_clock::now() + n.delay});
    return id;
}

void FakeLocalNotifications::CancelAll() {
    Record("CancelAll");
    std::lock_guard<std::mutex> lock(mutex_);
    scheduled_.clear();
}

std::vector<ScheduledNotification> FakeLocalNotifications::Scheduled() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return scheduled_;
}

FakeShareService::FakeShareService(std::shared_ptr<FakeWorker> worker) : FakeService(std::move(worker)) {}

bool FakeShareService::Share(const ShareRequest& r) {
    Record("Share", {{"subject", r.subject},
                     {"text", r.text},
                     {"chooserTitle", r.chooserTitle},
                     {"mimeType", r.mimeType}});
    return opened_.load();
}

FakeHttpClient::FakeHttpClient(std::shared_ptr<FakeWorker> worker)
    : FakeService(std::move(worker)), default_(Reply(404, "not found")) {}

Outcome<HttpResponse> FakeHttpClient::Reply(int status, std::string body) {
    HttpResponse r;
    r.status = status;
    r.body = std::move(body);
    return Outcome<HttpResponse>::Ok(std::move(r));
}

void FakeHttpClient::PushResponse(const std::string& url, Outcome<HttpResponse> outcome) {
    std::lock_guard<std::mutex> lock(mutex_);
    routes_[url].push_back(std::move(outcome));
}

void FakeHttpClient::SetDefault(Outcome<HttpResponse> outcome) {
    std::lock_guard<std::mutex> lock(mutex_);
    default_ = std::move(outcome);
}

Task<HttpResponse> FakeHttpClient::Send(const HttpRequest& request) {
    Record("Send", {{"method", request.method}, {"url", request.url}, {"body", request.body}});
    Outcome<HttpResponse> outcome;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = routes_.find(request.url);
        if (it != routes_.end() && !it->second.empty()) {
            outcome = std::move(it->second.front());
            it->second.erase(it->second.begin());
        } else {
            outcome = default_;
        }
    }
    return Later<HttpResponse>([outcome] { return outcome; });
}

FakeBrowser::FakeBrowser(std::shared_ptr<FakeWorker> worker) : FakeService(std::move(worker)) {}

bool FakeBrowser::OpenUrl(const std::string& url) {
    Record("OpenUrl", {{"url", url}});
    return opened_.load();
}

// ---------------------------------------------------------------------------------------------
// The whole set

FakeServices FakeServices::Make() {
    FakeServices f;
    f.worker = std::make_shared<FakeWorker>();
    f.gameServices = std::make_shared<FakeGameServices>(f.worker);
    f.cloudApp = std::make_shared<FakeCloudApp>(f.worker);
    f.cloudAuth = std::make_shared<FakeCloudAuth>(f.worker);
    f.database = std::make_shared<FakeRealtimeDatabase>(f.worker);
    f.fileStore = std::make_shared<FakeFileStore>(f.worker);
    f.remoteConfig = std::make_shared<FakeRemoteConfig>(f.worker);
    f.links = std::make_shared<FakeInvitationLinks>(f.worker);
    f.analytics = std::make_shared<FakeAnalytics>(f.worker);
    f.ads = std::make_shared<FakeAds>(f.worker);
    f.purchases = std::make_shared<FakePurchases>(f.worker);
    f.notifications = std::make_shared<FakeLocalNotifications>(f.worker);
    f.share = std::make_shared<FakeShareService>(f.worker);
    f.http = std::make_shared<FakeHttpClient>(f.worker);
    f.browser = std::make_shared<FakeBrowser>(f.worker);
    return f;
}

Services FakeServices::AsServices() const {
    Services s;
    s.gameServices = gameServices;
    s.cloudApp = cloudApp;
    s.cloudAuth = cloudAuth;
    s.database = database;
    s.fileStore = fileStore;
    s.remoteConfig = remoteConfig;
    s.links = links;
    s.analytics = analytics;
    s.ads = ads;
    s.purchases = purchases;
    s.notifications = notifications;
    s.share = share;
    s.http = http;
    s.browser = browser;
    return s;
}

void FakeServices::SetDelay(std::chrono::milliseconds delay) {
    FakeService* all[] = {gameServices.get(), cloudApp.get(),     cloudAuth.get(),     database.get(),
                          fileStore.get(),    remoteConfig.get(), links.get(),         analytics.get(),
                          ads.get(),          purchases.get(),    notifications.get(), share.get(),
                          http.get(),         browser.get()};
    for (FakeService* f : all) {
        if (f) f->SetDelay(delay);
    }
}

bool FakeServices::Settle(std::chrono::milliseconds timeout) const {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0 || !worker->WaitIdle(left)) return false;
        if (MainThreadDispatcher::Drain() == 0) return true;
    }
}

}  // namespace rov
