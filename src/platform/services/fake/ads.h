#pragma once
// The fake ads: the service and the banner, interstitial and rewarded ads it hands out; how every fake
// behaves: platform/services/fake.h.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/services/fake_support.h"
#include "platform/services/services.h"

namespace rov {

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

}  // namespace rov
