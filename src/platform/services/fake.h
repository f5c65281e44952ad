#pragma once
// Fake services for tests. Each records every call in its CallLog at the moment of the call, takes
// the outcome of each asynchronous call from a Script (queued outcomes, then a default; the
// defaults succeed) and finishes the task on its worker thread after its delay (0 by default, still
// on the worker). Events (ads, purchases, links) arrive on the main thread at the next
// MainThreadDispatcher::Drain(), as with the real services.
//
// The realtime database and the file store keep their data in memory, so a test reads back what
// the game wrote. A write takes effect when its task finishes, a read sees the data at that moment.
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/services/fake_support.h"
#include "platform/services/services.h"

namespace rov {

class FakeGameServices final : public GameServices, public FakeService {
public:
    explicit FakeGameServices(std::shared_ptr<FakeWorker> worker = nullptr);

    // Authenticate: the value is the server auth code handed out.
    Script<std::string> authenticateOutcomes{Outcome<std::string>::Ok("game-auth-code")};
    Script<Unit> achievementOutcomes;

    void SetUser(std::string id, std::string name);
    // Signs in at once, as if an earlier start of this process had done it.
    void SetAuthenticated(bool authenticated, std::string authCode = "game-auth-code");
    std::vector<std::string> UnlockedAchievements() const;

    void Activate(const GameServicesConfig& config) override;
    Task<std::string> Authenticate() override;
    bool IsAuthenticated() const override;
    std::string ServerAuthCode() const override;
    std::string UserId() const override;
    std::string UserName() const override;
    void SignOut() override;
    // Faults with "not signed in" unless authenticated when the call completes.
    Task<Unit> UnlockAchievement(const std::string& achievementId) override;
    void ShowLeaderboards() override;

    struct State;

private:
    std::shared_ptr<State> state_;
};

class FakeCloudApp final : public CloudApp, public FakeService {
public:
    explicit FakeCloudApp(std::shared_ptr<FakeWorker> worker = nullptr);
    Script<DependencyStatus> checkOutcomes{Outcome<DependencyStatus>::Ok(DependencyStatus::Available)};
    Task<DependencyStatus> CheckAndFixDependencies() override;
};

class FakeCloudAuth final : public CloudAuth, public FakeService {
public:
    explicit FakeCloudAuth(std::shared_ptr<FakeWorker> worker = nullptr);
    // A succeeding sign-in makes its value the current user. An empty auth code always faults.
    Script<CloudUser> signInOutcomes{Outcome<CloudUser>::Ok(CloudUser{"cloud-user-1", "Player One"})};

    Task<CloudUser> SignInWithServerAuthCode(const std::string& serverAuthCode) override;
    std::optional<CloudUser> CurrentUser() const override;
    std::string Token() const override;  // "token-" + user id while signed in
    void SignOut() override;

    struct State;

private:
    std::shared_ptr<State> state_;
};

class FakeRealtimeDatabase final : public RealtimeDatabase, public FakeService {
public:
    explicit FakeRealtimeDatabase(std::shared_ptr<FakeWorker> worker = nullptr);
    // A failed or cancelled outcome stands for the backend refusing or losing the call (a failed
    // write changes nothing); a succeeding one lets the in-memory tree answer.
    Script<Unit> getOutcomes;
    Script<Unit> setOutcomes;

    // Direct access for tests: no call is recorded, no delay.
    void Seed(const std::string& path, const nlohmann::json& value);
    nlohmann::json Peek(const std::string& path) const;
    bool IsOnline() const;

    // Recorded with the connection state ("online") at the time of the call. Writes apply whether
    // online or not; tests assert on the recorded state.
    void GoOnline() override;
    void GoOffline() override;
    Task<nlohmann::json> GetValue(const std::string& path) override;
    Task<Unit> SetValue(const std::string& path, const nlohmann::json& value) override;

    struct State;

private:
    std::shared_ptr<State> state_;
};

class FakeFileStore final : public FileStore, public FakeService {
public:
    explicit FakeFileStore(std::shared_ptr<FakeWorker> worker = nullptr);
    Script<Unit> putOutcomes;
    Script<Unit> getOutcomes;

    void Seed(const std::string& path, Bytes data);
    std::optional<Bytes> Peek(const std::string& path) const;
    std::vector<std::string> Paths() const;

    // Recorded as {path, size}; the bytes are in the store.
    Task<Unit> PutBytes(const std::string& path, Bytes data) override;
    Task<Bytes> GetBytes(const std::string& path, std::size_t maxBytes) override;

    struct State;

private:
    std::shared_ptr<State> state_;
};

class FakeRemoteConfig final : public RemoteConfig, public FakeService {
public:
    explicit FakeRemoteConfig(std::shared_ptr<FakeWorker> worker = nullptr);
    Script<Unit> settingsOutcomes;
    // A succeeding fetch activates the server values present when it completes.
    Script<Unit> fetchOutcomes;

    void SetServerValue(const std::string& key, const std::string& value);
    void ClearServerValues();

    void SetDefaults(const std::map<std::string, std::string>& defaults) override;
    Task<Unit> SetSettings(const RemoteConfigSettings& settings) override;
    Task<bool> FetchAndActivate() override;
    std::string GetString(const std::string& key) const override;

    struct State;

private:
    std::shared_ptr<State> state_;
};

class FakeInvitationLinks final : public InvitationLinks, public FakeService {
public:
    explicit FakeInvitationLinks(std::shared_ptr<FakeWorker> worker = nullptr);
    // A deep link arriving (from any thread); handlers run at the next drain.
    void Receive(std::string deepLink);

    std::string BuildLongLink(const LongLinkParameters& parameters) const override;
    int SubscribeReceived(Handler handler) override;
    void UnsubscribeReceived(int token) override;

private:
    LinkEventHub hub_;
};

class FakeAnalytics final : public Analytics, public FakeService {
public:
    explicit FakeAnalytics(std::shared_ptr<FakeWorker> worker = nullptr);
    void LogEvent(const std::string& name, const nlohmann::json& parameters) override;
    std::vector<FakeCall> Events() const { return Calls().Of("LogEvent"); }
};

// Ads hand out objects; tests find them through the FakeAds that made them and play the user's
// part (closing an ad, earning a reward).
struct FakeAdsShared;

class FakeBannerAd final : public BannerAd {
public:
    FakeBannerAd(std::string unitId, BannerSize size, AdPosition position, std::shared_ptr<FakeCore> core,
                 std::shared_ptr<FakeAdsShared> shared);
    Task<Unit> Load(const AdRequest& request) override;
    void Show() override;
    void Hide() override;
    void Destroy() override;
    bool IsLoaded() const override;
    bool IsVisible() const override;

    const std::string& UnitId() const { return unitId_; }
    BannerSize Size() const { return size_; }
    AdPosition Position() const { return position_; }
    bool IsDestroyed() const;

    struct State;

private:
    std::string unitId_;
    BannerSize size_;
    AdPosition position_;
    std::shared_ptr<FakeCore> core_;
    std::shared_ptr<FakeAdsShared> shared_;
    std::shared_ptr<State> state_;
};

struct FakeFullScreenState;

class FakeInterstitialAd final : public InterstitialAd {
public:
    FakeInterstitialAd(std::string unitId, std::shared_ptr<FakeCore> core,
                       std::shared_ptr<FakeAdsShared> shared);
    Task<Unit> Load(const AdRequest& request) override;
    bool IsLoaded() const override;
    void Show() override;  // loaded: opens (event) and uses the ad up
    void Destroy() override;

    const std::string& UnitId() const { return unitId_; }
    bool IsShowing() const;
    bool IsDestroyed() const;
    // The user closes the ad on screen; no effect unless showing.
    void SimulateClose();

private:
    std::string unitId_;
    std::shared_ptr<FakeCore> core_;
    std::shared_ptr<FakeAdsShared> shared_;
    std::shared_ptr<FakeFullScreenState> state_;
};

class FakeRewardedAd final : public RewardedAd {
public:
    FakeRewardedAd(std::string unitId, std::shared_ptr<FakeCore> core, std::shared_ptr<FakeAdsShared> shared);
    Task<Unit> Load(const AdRequest& request) override;
    bool IsLoaded() const override;
    void Show() override;
    void Destroy() override;

    const std::string& UnitId() const { return unitId_; }
    bool IsShowing() const;
    bool IsDestroyed() const;
    // The user watches to the end (reward event); no effect unless showing.
    void SimulateEarnReward(AdReward reward = AdReward{"reward", 1});
    void SimulateClose();

private:
    std::string unitId_;
    std::shared_ptr<FakeCore> core_;
    std::shared_ptr<FakeAdsShared> shared_;
    std::shared_ptr<FakeFullScreenState> state_;
};

class FakeAds final : public AdService, public FakeService {
    // First, so the script references below can bind to it.
    std::shared_ptr<FakeAdsShared> shared_;

public:
    explicit FakeAds(std::shared_ptr<FakeWorker> worker = nullptr);

    // Loads fault with "not initialised" until an Initialize has succeeded.
    Script<Unit>& initializeOutcomes;
    Script<Unit>& bannerLoadOutcomes;
    Script<Unit>& interstitialLoadOutcomes;
    Script<Unit>& rewardedLoadOutcomes;

    std::vector<std::shared_ptr<FakeBannerAd>> Banners() const;
    std::vector<std::shared_ptr<FakeInterstitialAd>> Interstitials() const;
    std::vector<std::shared_ptr<FakeRewardedAd>> Rewardeds() const;
    AdRequestConfiguration RequestConfiguration() const;
    bool PauseAppWhileFullScreen() const;

    void SetRequestConfiguration(const AdRequestConfiguration& configuration) override;
    void SetPauseAppWhileFullScreen(bool pause) override;
    Task<Unit> Initialize() override;
    bool IsInitialized() const override;
    std::shared_ptr<BannerAd> CreateBanner(const std::string& unitId, BannerSize size,
                                           AdPosition position) override;
    std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& unitId) override;
    std::shared_ptr<RewardedAd> CreateRewarded(const std::string& unitId) override;

private:
    // Kept here, not in the shared part the ads point to, so ads and their maker form no cycle.
    mutable std::mutex madeMutex_;
    std::vector<std::shared_ptr<FakeBannerAd>> banners_;
    std::vector<std::shared_ptr<FakeInterstitialAd>> interstitials_;
    std::vector<std::shared_ptr<FakeRewardedAd>> rewardeds_;
};

class FakePurchases final : public PurchaseService, public FakeService {
public:
    explicit FakePurchases(std::shared_ptr<FakeWorker> worker = nullptr);
    Script<Unit> initializeOutcomes;
    // A succeeding purchase is delivered to the purchase handler; a cancelled one reports
    // UserCancelled, a failed one PaymentDeclined.
    Script<Unit> purchaseOutcomes;

    // The store's catalogue: registered products it does not know stay unavailable, price "".
    void SetStoreProduct(const std::string& productId, std::string price, bool available = true);
    // A purchase left unfinished by an earlier run, delivered after the next successful Initialize.
    void AddUnfinishedPurchase(const std::string& productId);

    void SetPurchaseHandler(PurchaseHandler handler) override;
    void SetFailureHandler(FailureHandler handler) override;
    Task<Unit> Initialize(const std::vector<ProductDefinition>& products) override;
    bool IsInitialized() const override;
    std::vector<Product> Products() const override;
    std::optional<Product> FindProduct(const std::string& productId) const override;
    void InitiatePurchase(const std::string& productId) override;
    std::vector<Purchase> PendingPurchases() const override;
    void ConfirmPendingPurchase(const std::string& transactionId) override;

    struct State;

private:
    std::shared_ptr<State> state_;
};

class FakeLocalNotifications final : public LocalNotifications, public FakeService {
public:
    explicit FakeLocalNotifications(std::shared_ptr<FakeWorker> worker = nullptr);
    int Schedule(const LocalNotification& notification) override;
    void CancelAll() override;
    std::vector<ScheduledNotification> Scheduled() const override;

private:
    mutable std::mutex mutex_;
    int nextId_ = 1;
    std::vector<ScheduledNotification> scheduled_;
};

class FakeShareService final : public ShareService, public FakeService {
public:
    explicit FakeShareService(std::shared_ptr<FakeWorker> worker = nullptr);
    void SetResult(bool opened) { opened_.store(opened); }
    bool Share(const ShareRequest& request) override;

private:
    std::atomic<bool> opened_{true};
};

class FakeHttpClient final : public HttpClient, public FakeService {
public:
    explicit FakeHttpClient(std::shared_ptr<FakeWorker> worker = nullptr);
    static Outcome<HttpResponse> Reply(int status, std::string body);

    // Outcomes for one URL, used in order before the default.
    void PushResponse(const std::string& url, Outcome<HttpResponse> outcome);
    // Used for any URL without queued outcomes; starts as a 404 reply.
    void SetDefault(Outcome<HttpResponse> outcome);

    Task<HttpResponse> Send(const HttpRequest& request) override;

private:
    std::mutex mutex_;
    std::map<std::string, std::vector<Outcome<HttpResponse>>> routes_;
    Outcome<HttpResponse> default_;
};

class FakeBrowser final : public Browser, public FakeService {
public:
    explicit FakeBrowser(std::shared_ptr<FakeWorker> worker = nullptr);
    void SetResult(bool opened) { opened_.store(opened); }
    bool OpenUrl(const std::string& url) override;

private:
    std::atomic<bool> opened_{true};
};

// A whole set of fakes sharing one worker, ready to install with ScopedServices.
struct FakeServices {
    std::shared_ptr<FakeWorker> worker;
    std::shared_ptr<FakeGameServices> gameServices;
    std::shared_ptr<FakeCloudApp> cloudApp;
    std::shared_ptr<FakeCloudAuth> cloudAuth;
    std::shared_ptr<FakeRealtimeDatabase> database;
    std::shared_ptr<FakeFileStore> fileStore;
    std::shared_ptr<FakeRemoteConfig> remoteConfig;
    std::shared_ptr<FakeInvitationLinks> links;
    std::shared_ptr<FakeAnalytics> analytics;
    std::shared_ptr<FakeAds> ads;
    std::shared_ptr<FakePurchases> purchases;
    std::shared_ptr<FakeLocalNotifications> notifications;
    std::shared_ptr<FakeShareService> share;
    std::shared_ptr<FakeHttpClient> http;
    std::shared_ptr<FakeBrowser> browser;

    static FakeServices Make();
    Services AsServices() const;
    void SetDelay(std::chrono::milliseconds delay);
    // On the main thread: waits for the worker and drains the main-thread queue until neither has
    // anything left (work that schedules more work included). False on timeout.
    bool Settle(std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
};

}  // namespace rov
