#pragma once
// An advertising service: a banner, interstitials and rewarded videos. Loads report through their
// task; what happens while an ad is on screen (opened, closed, reward earned, failed to show)
// reports through events whose handlers run on the main thread.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/services/events.h"
#include "platform/services/task.h"

namespace rov {

struct AdRequest {
    std::map<std::string, std::string> extras;  // network-specific keys, e.g. non-personalised ads
};

struct AdRequestConfiguration {
    bool tagForChildDirectedTreatment = false;
};

struct AdReward {
    std::string type;
    double amount = 0;
};

enum class BannerSize { Standard, AdaptiveFullWidth };
enum class AdPosition { Top, Bottom };

class BannerAd {
  public:
    virtual ~BannerAd() = default;
    // A loaded banner shows itself unless hidden.
    virtual Task<Unit> Load(const AdRequest& request) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void Destroy() = 0;
    virtual bool IsLoaded() const = 0;
    virtual bool IsVisible() const = 0;
    // How much of the screen's edge the banner takes while visible, in screen pixels (0 while it
    // is not on screen), so the game can keep its own controls clear of it.
    virtual float HeightPixels() const { return 0; }
};

// Interstitials and rewarded videos: loaded once, shown once.
class FullScreenAd {
  public:
    virtual ~FullScreenAd() = default;
    virtual Task<Unit> Load(const AdRequest& request) = 0;
    virtual bool IsLoaded() const = 0;
    // No effect unless loaded; a shown ad is used up.
    virtual void Show() = 0;
    virtual void Destroy() = 0;

    void OnOpened(std::function<void()> handler) { opened_.Set(std::move(handler)); }
    void OnClosed(std::function<void()> handler) { closed_.Set(std::move(handler)); }
    void OnFailedToShow(std::function<void(std::string)> handler) { failedToShow_.Set(std::move(handler)); }

  protected:
    void RaiseOpened() const { opened_.Raise(); }
    void RaiseClosed() const { closed_.Raise(); }
    void RaiseFailedToShow(std::string error) const { failedToShow_.Raise(std::move(error)); }

  private:
    MainThreadEvent<> opened_;
    MainThreadEvent<> closed_;
    MainThreadEvent<std::string> failedToShow_;
};

class InterstitialAd : public FullScreenAd {};

class RewardedAd : public FullScreenAd {
  public:
    void OnUserEarnedReward(std::function<void(AdReward)> handler) { earned_.Set(std::move(handler)); }

  protected:
    void RaiseUserEarnedReward(AdReward reward) const { earned_.Raise(std::move(reward)); }

  private:
    MainThreadEvent<AdReward> earned_;
};

class AdService {
  public:
    virtual ~AdService() = default;
    // Applies to every later request.
    virtual void SetRequestConfiguration(const AdRequestConfiguration& configuration) = 0;
    // Asks to pause the application while a full-screen ad covers it (not every platform can).
    virtual void SetPauseAppWhileFullScreen(bool pause) = 0;
    virtual Task<Unit> Initialize() = 0;
    virtual bool IsInitialized() const = 0;
    // Never null: an unavailable service hands out ads that never load.
    virtual std::shared_ptr<BannerAd> CreateBanner(const std::string& unitId, BannerSize size,
                                                   AdPosition position) = 0;
    virtual std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& unitId) = 0;
    virtual std::shared_ptr<RewardedAd> CreateRewarded(const std::string& unitId) = 0;
};

}  // namespace rov
