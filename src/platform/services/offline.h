/*
 * Implements the service interfaces with fixed answers, so that game code can make the same calls
 * with or without a backend. Void calls return without effect or error, which leaves tasks and
 * queries as the way for a caller to learn that a service is missing. Outside the remote
 * configuration the classes hold no state, so the order of calls does not matter to them.
 */
#pragma once
// The services of a game with no backend and no phone behind it: nothing is available, every
// asynchronous call returns a task that has already faulted ("offline"), every query answers
// empty or false. Remote-configuration defaults are the one thing kept, since they are local.
#include <map>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/services/services.h"

namespace rov {

// The one reason text shared by the faulted tasks here and by the placeholder ads in offline.cpp.
inline constexpr const char* kOfflineError = "offline";

// Activate does not prepare anything: Authenticate still faults afterwards and the user's id and
// name stay empty.
class OfflineGameServices final : public GameServices {
  public:
    void Activate(const GameServicesConfig&) override {}
    Task<std::string> Authenticate() override { return Task<std::string>::FromError(kOfflineError); }
    bool IsAuthenticated() const override { return false; }
    std::string ServerAuthCode() const override { return {}; }
    std::string UserId() const override { return {}; }
    std::string UserName() const override { return {}; }
    void SignOut() override {}
    Task<Unit> UnlockAchievement(const std::string&) override { return Task<Unit>::FromError(kOfflineError); }
    void ShowLeaderboards() override {}
};

// The task faults and carries no DependencyStatus, so a caller has to handle the fault apart from
// a bad status.
class OfflineCloudApp final : public CloudApp {
  public:
    Task<DependencyStatus> CheckAndFixDependencies() override {
        return Task<DependencyStatus>::FromError(kOfflineError);
    }
};

// The auth code is ignored; with sign-in faulting, CurrentUser stays nullopt and Token stays
// empty.
class OfflineCloudAuth final : public CloudAuth {
  public:
    Task<CloudUser> SignInWithServerAuthCode(const std::string&) override {
        return Task<CloudUser>::FromError(kOfflineError);
    }
    std::optional<CloudUser> CurrentUser() const override { return std::nullopt; }
    std::string Token() const override { return {}; }
    void SignOut() override {}
};

// GoOnline does not change the outcome of later calls. A read faults and does not yield a null
// value, and a write is dropped, not queued for later.
class OfflineRealtimeDatabase final : public RealtimeDatabase {
  public:
    void GoOnline() override {}
    void GoOffline() override {}
    Task<nlohmann::json> GetValue(const std::string&) override {
        return Task<nlohmann::json>::FromError(kOfflineError);
    }
    Task<Unit> SetValue(const std::string&, const nlohmann::json&) override {
        return Task<Unit>::FromError(kOfflineError);
    }
};

class OfflineFileStore final : public FileStore {
  public:
    Task<Unit> PutBytes(const std::string&, Bytes) override { return Task<Unit>::FromError(kOfflineError); }
    Task<Bytes> GetBytes(const std::string&, std::size_t) override {
        return Task<Bytes>::FromError(kOfflineError);
    }
};

// GetString keeps answering from the defaults even though FetchAndActivate faults, so a game can
// go on with its built-in values.
class OfflineRemoteConfig final : public RemoteConfig {
  public:
    void SetDefaults(const std::map<std::string, std::string>& defaults) override;
    Task<Unit> SetSettings(const RemoteConfigSettings&) override {
        return Task<Unit>::FromError(kOfflineError);
    }
    Task<bool> FetchAndActivate() override { return Task<bool>::FromError(kOfflineError); }
    std::string GetString(const std::string& key) const override;

  private:
    // Guards defaults_; mutable because the const GetString locks it too.
    mutable std::mutex mutex_;
    std::map<std::string, std::string> defaults_;
};

// The handler is discarded. Token 0 does not clash with those of LinkEventHub, which count up from
// 1, and unsubscribing it does nothing.
class OfflineInvitationLinks final : public InvitationLinks {
  public:
    std::string BuildLongLink(const LongLinkParameters&) const override { return {}; }
    int SubscribeReceived(Handler) override { return 0; }
    void UnsubscribeReceived(int) override {}
};

class OfflineAnalytics final : public Analytics {
  public:
    void LogEvent(const std::string&, const nlohmann::json&) override {}
};

// Initialize faults, yet the Create methods still return usable objects whose own Load faults.
class OfflineAdService final : public AdService {
  public:
    void SetRequestConfiguration(const AdRequestConfiguration&) override {}
    void SetPauseAppWhileFullScreen(bool) override {}
    Task<Unit> Initialize() override { return Task<Unit>::FromError(kOfflineError); }
    bool IsInitialized() const override { return false; }
    std::shared_ptr<BannerAd> CreateBanner(const std::string&, BannerSize, AdPosition) override;
    std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string&) override;
    std::shared_ptr<RewardedAd> CreateRewarded(const std::string&) override;
};

// Both handlers are discarded, so InitiatePurchase leads to neither a purchase nor a failure
// callback; a caller has to go by IsInitialized or the faulted Initialize.
class OfflinePurchaseService final : public PurchaseService {
  public:
    void SetPurchaseHandler(PurchaseHandler) override {}
    void SetFailureHandler(FailureHandler) override {}
    Task<Unit> Initialize(const std::vector<ProductDefinition>&) override {
        return Task<Unit>::FromError(kOfflineError);
    }
    bool IsInitialized() const override { return false; }
    std::vector<Product> Products() const override { return {}; }
    std::optional<Product> FindProduct(const std::string&) const override { return std::nullopt; }
    void InitiatePurchase(const std::string&) override {}
    std::vector<Purchase> PendingPurchases() const override { return {}; }
    void ConfirmPendingPurchase(const std::string&) override {}
};

// ShowNotice is not overridden, so the base class answers false for it as well.
class OfflineLocalNotifications final : public LocalNotifications {
  public:
    int Schedule(const LocalNotification&) override { return -1; }
    void CancelAll() override {}
    std::vector<ScheduledNotification> Scheduled() const override { return {}; }
};

class OfflineShareService final : public ShareService {
  public:
    bool Share(const ShareRequest&) override { return false; }
};

// Send faults and gives no HttpResponse, so there is no status to inspect.
class OfflineHttpClient final : public HttpClient {
  public:
    Task<HttpResponse> Send(const HttpRequest&) override {
        return Task<HttpResponse>::FromError(kOfflineError);
    }
};

class OfflineBrowser final : public Browser {
  public:
    bool OpenUrl(const std::string&) override { return false; }
};

}  // namespace rov
