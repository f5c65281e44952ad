#pragma once
// A simulated ad network for desktop builds. Initialisation and loads finish after a configurable
// delay of unscaled engine time, and loads fail at a configurable rate drawn from a seeded
// generator, so a run with the same seed and the same calls fails the same loads. A loaded banner
// is a strip drawn at the top or bottom of the screen, on a layer of its own under the game's
// canvases (bannerSortingOrder): the game's windows and their dimming cover it, and the game keeps
// its controls clear of it (HeightPixels). A tap on the strip is the banner's: the network counts
// it as a click (BannerClicks) and it never reaches the game. An interstitial or a
// rewarded ad is a full-screen overlay with a countdown ("AdCountdown"), a progress bar
// ("AdProgress") and a close button ("AdCloseButton"). A rewarded ad pays its reward when the
// countdown ends; closing it earlier pays nothing. The countdown runs on unscaled time, so the
// overlay works while the game is paused. Opened, closed, reward and failure events reach their
// handlers on the main thread at the next MainThreadDispatcher::Drain().
//
// Call from the main thread. Without a running engine there is no clock: initialisation and loads
// finish at once, and nothing is drawn until an engine runs.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/services/ads.h"

namespace rov {

struct DesktopAdSettings {
    double initializeDelaySeconds = 0.3;
    bool initializeFails = false;
    // From Load to its outcome, in unscaled seconds.
    double loadDelaySeconds = 1.0;
    // Share of loads that fail with "no fill", 0..1 (values outside are clamped).
    double failureRate = 0.0;
    std::uint64_t seed = 1;
    // How long each full-screen ad counts down.
    double interstitialSeconds = 5.0;
    double rewardedSeconds = 10.0;
    AdReward reward{"reward", 1};
    // The banner's layer; below 0 it sits under the game's canvases.
    int bannerSortingOrder = -1;
};

// One ad request as the network received it.
struct AdRequestRecord {
    std::string kind;  // "banner", "interstitial" or "rewarded"
    std::string unitId;
    std::map<std::string, std::string> extras;
    bool tagForChildDirectedTreatment = false;  // the request configuration in force then
};

class DesktopAdNetwork final : public AdService {
  public:
    explicit DesktopAdNetwork(DesktopAdSettings settings = {});
    ~DesktopAdNetwork() override;
    DesktopAdNetwork(const DesktopAdNetwork&) = delete;
    DesktopAdNetwork& operator=(const DesktopAdNetwork&) = delete;

    // Every load request so far, in order (also ones refused before initialisation).
    std::vector<AdRequestRecord> Requests() const;
    // Recorded only: a desktop window is not paused under an overlay.
    bool PauseAppWhileFullScreen() const;
    bool IsShowingFullScreen() const;  // main thread
    // Taps on a shown banner so far.
    int BannerClicks() const;

    void SetRequestConfiguration(const AdRequestConfiguration& configuration) override;
    void SetPauseAppWhileFullScreen(bool pause) override;
    Task<Unit> Initialize() override;
    bool IsInitialized() const override;
    std::shared_ptr<BannerAd> CreateBanner(const std::string& unitId, BannerSize size,
                                           AdPosition position) override;
    std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& unitId) override;
    std::shared_ptr<RewardedAd> CreateRewarded(const std::string& unitId) override;

    struct Shared;

  private:
    std::shared_ptr<Shared> shared_;
};

}  // namespace rov
