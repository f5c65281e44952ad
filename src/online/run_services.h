#pragma once
// What a run asks of the ad placements and of the score tables. The ad manager and the online
// code install their implementation while they live; with none installed the run goes on without
// them (no revive offer, no banner, no score rows).
namespace rov {

class RunAds {
  public:
    virtual ~RunAds() = default;
    // A rewarded ad has finished loading and can be shown now.
    virtual bool RewardedAdLoaded() const = 0;
    // Shows it; the ad's reward calls CarController::Revive.
    virtual void ShowRewardedAd() = 0;
    // Ads may be shown at all (remote switch, sign-in, service ready).
    virtual bool AdsAllowed() const = 0;
    virtual void RequestBannerAd() = 0;
    virtual void DestroyBannerAd() = 0;

    static inline RunAds* current = nullptr;
};

// One fire-and-forget database write each; an implementation writes nothing without a cloud user.
class RunReports {
  public:
    virtual ~RunReports() = default;
    virtual void ReportMaxDistance(int maxDistance) = 0;
    virtual void ReportAllCoins() = 0;
    virtual void ReportOctCoins() = 0;

    static inline RunReports* current = nullptr;
};

}  // namespace rov
