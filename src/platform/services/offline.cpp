/*
 * Supplies the offline services' parts that need more than a fixed answer: the ad objects and the
 * remote-configuration defaults. The ad service hands out placeholder ads whose Load faults and
 * which stay unloaded, so showing or destroying them has no effect.
 */
#include "platform/services/offline.h"

namespace rov {

namespace {

class OfflineBanner final : public BannerAd {
  public:
    Task<Unit> Load(const AdRequest&) override { return Task<Unit>::FromError(kOfflineError); }
    void Show() override {}
    void Hide() override {}
    void Destroy() override {}
    bool IsLoaded() const override { return false; }
    bool IsVisible() const override { return false; }
};

class OfflineInterstitial final : public InterstitialAd {
  public:
    Task<Unit> Load(const AdRequest&) override { return Task<Unit>::FromError(kOfflineError); }
    bool IsLoaded() const override { return false; }
    void Show() override {}
    void Destroy() override {}
};

class OfflineRewarded final : public RewardedAd {
  public:
    Task<Unit> Load(const AdRequest&) override { return Task<Unit>::FromError(kOfflineError); }
    bool IsLoaded() const override { return false; }
    void Show() override {}
    void Destroy() override {}
};

}  // namespace

// Replaces the whole map: keys from an earlier call that are missing in this one are gone.
void OfflineRemoteConfig::SetDefaults(const std::map<std::string, std::string>& defaults) {
    std::lock_guard<std::mutex> lock(mutex_);
    defaults_ = defaults;
}

// An unknown key gives "", the same answer as a key whose default is empty.
std::string OfflineRemoteConfig::GetString(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = defaults_.find(key);
    return it == defaults_.end() ? std::string() : it->second;
}

// Gives a new object, not null, so a caller can use it without a special case.
std::shared_ptr<BannerAd> OfflineAdService::CreateBanner(const std::string&, BannerSize, AdPosition) {
    return std::make_shared<OfflineBanner>();
}
std::shared_ptr<InterstitialAd> OfflineAdService::CreateInterstitial(const std::string&) {
    return std::make_shared<OfflineInterstitial>();
}
std::shared_ptr<RewardedAd> OfflineAdService::CreateRewarded(const std::string&) {
    return std::make_shared<OfflineRewarded>();
}

}  // namespace rov
