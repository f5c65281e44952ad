#pragma once
// The advertising placements: a banner at the bottom, an interstitial now and then on the way back
// to the garage and a rewarded video that revives a crashed car. Ads run only for a signed-in
// player while the remote switch useAds is "yes"; the start-up gate is looked at once per process.
#include <memory>
#include <string>

#include "online/run_services.h"
#include "platform/core/gameobject.h"
#include "platform/services/ads.h"
#include "platform/services/task.h"

namespace rov {

class AdManager : public Component, public RunAds {
    ROV_COMPONENT(AdManager)
  public:
    static constexpr const char* kBannerUnitId = "rovanta-banner-bottom";
    static constexpr const char* kInterstitialUnitId = "rovanta-interstitial-garage";
    static constexpr const char* kRewardedUnitId = "rovanta-rewarded-revive";

    static inline Ref<AdManager> instance;

    bool initialized = false;
    std::shared_ptr<BannerAd> bannerView;
    std::shared_ptr<InterstitialAd> interstitialAd;
    std::shared_ptr<::rov::RewardedAd> rewardedAd;

    AdManager() = default;
    AdManager(const AdManager& o);

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

    void RequestBannerAd() override;
    void DestroyBannerAd() override;
    void RequestAndLoadInterstitial();
    void ShowInterstitialAd();
    void RequestAndLoadRewardedAd();
    void ShowRewardedAd() override;
    bool RewardedAd() const { return rewardedAd && rewardedAd->IsLoaded(); }
    static AdRequest CreateAdRequest();
    // The screen pixels the banner takes at the bottom edge while it is shown, else 0.
    float BannerHeightPixels() const {
        return bannerView && bannerView->IsVisible() ? bannerView->HeightPixels() : 0;
    }

    bool RewardedAdLoaded() const override { return RewardedAd(); }
    bool AdsAllowed() const override;

    // Whether the start-up gate has been looked at in this process (tests start a new "process").
    static inline bool gateEvaluated = false;
    static void ResetForTests();

  private:
    void OnInitializationComplete(const Task<Unit>& task);
    std::shared_ptr<AdService> service_;
    bool isInstance_ = false;
};

}  // namespace rov
