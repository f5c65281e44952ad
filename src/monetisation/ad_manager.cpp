/*
 * Connects the ad service to the game and holds the current banner, interstitial and rewarded ad.
 * Awake publishes the single instance through RunAds::current and the OverlayBoss callbacks, then
 * OnEnable passes the start-up gate and starts the service. When that succeeds, the first
 * interstitial is loaded. Interstitial and rewarded ads are requested first and shown later, and
 * showing does nothing until loading has finished.
 */
#include "monetisation/ad_manager.h"

#include "driving/car_controller.h"
#include "driving/exit_menu.h"
#include "online/connection_manager.h"
#include "platform/core/core.h"
#include "platform/core/singleton.h"
#include "platform/services/services.h"

namespace rov {

// Copies only the component base. The ads, the service and the instance flag keep their defaults,
// so a copy shares no ad with its source.
AdManager::AdManager(const AdManager& o) : Component(o), RunAds() {}

void AdManager::Awake() {
    // A duplicate leaves here with isInstance_ false, which also keeps its OnEnable from using up
    // the gate.
    if (!KeepSingleInstance(this)) return;
    isInstance_ = true;
    RunAds::current = this;
    Ref<AdManager> self = this;
    OverlayBoss::ads.requestBanner = [self] {
        if (self) self->RequestBannerAd();
    };
    OverlayBoss::ads.showInterstitial = [self] {
        if (self) self->ShowInterstitialAd();
    };
}

void AdManager::OnDestroy() {
    // A destroyed duplicate must not clear the hooks that belong to the real instance.
    if (instance.get() != this) return;
    instance = nullptr;
    if (RunAds::current == this) RunAds::current = nullptr;
    OverlayBoss::ads = {};
    ConnectionManager::adsInitialised = false;
}

void AdManager::OnEnable() {
    if (!isInstance_ || gateEvaluated) return;
    // Set before the checks, so a refusal counts as well: a player who signs in later gets no ads
    // until the process restarts.
    gateEvaluated = true;
    const ConnectionManager* c = ConnectionManager::instance.get();
    if (!c || !c->cloudAvailable || !c->gameServicesAvailable ||
        c->cloudUserID == ConnectionManager::kNoUser) {
        Log::Info("ads: no signed-in player at start; no ads in this run");
        return;
    }
    service_ = Services::Get().ads;
    if (!service_) return;
    // These settings go in before Initialize because its completion loads the first ad at once.
    service_->SetPauseAppWhileFullScreen(true);
    AdRequestConfiguration configuration;
    configuration.tagForChildDirectedTreatment = true;
    service_->SetRequestConfiguration(configuration);
    Ref<AdManager> self = this;
    service_->Initialize().ContinueOnMainThread([self](const Task<Unit>& task) {
        if (self) self->OnInitializationComplete(task);
    });
}

void AdManager::OnInitializationComplete(const Task<Unit>& task) {
    if (!task.IsCompletedSuccessfully()) {
        // The service refuses every load from now on; there is nothing to retry against.
        if (task.IsFaulted())
            Log::Warning("ads: the ad service did not initialise: {}", task.Error());
        else
            Log::Warning("ads: the ad service's initialisation was cancelled");
        return;
    }
    initialized = true;
    ConnectionManager::adsInitialised = true;
    RequestAndLoadInterstitial();
}

bool AdManager::AdsAllowed() const {
    return ConnectionManager::AdsAllowed();
}

AdRequest AdManager::CreateAdRequest() {
    // Non-personalised ads only.
    AdRequest request;
    request.extras.emplace("npa", std::string(1, '1'));
    return request;
}

void AdManager::RequestBannerAd() {
    // DestroyBannerAd only hides the view, so a later request shows the same banner again without
    // a new load.
    if (bannerView) {
        bannerView->Show();
        return;
    }
    if (!service_) return;
    bannerView = service_->CreateBanner(kBannerUnitId, BannerSize::AdaptiveFullWidth, AdPosition::Bottom);
    if (bannerView) bannerView->Load(CreateAdRequest());
}

void AdManager::DestroyBannerAd() {
    if (bannerView) bannerView->Hide();
}

void AdManager::RequestAndLoadInterstitial() {
    if (!initialized || !service_) return;
    if (interstitialAd) interstitialAd->Destroy();
    interstitialAd = service_->CreateInterstitial(kInterstitialUnitId);
    if (!interstitialAd) return;
    // The callback is stored in the ad itself, so capturing a shared pointer would keep the ad
    // alive for good. The comparison on closing stops an old ad from clearing a newer one.
    std::weak_ptr<InterstitialAd> weak = interstitialAd;
    Ref<AdManager> self = this;
    interstitialAd->OnClosed([self, weak] {
        auto ad = weak.lock();
        if (!ad) return;
        ad->Destroy();
        if (self && self->interstitialAd == ad) self->interstitialAd.reset();
    });
    interstitialAd->Load(CreateAdRequest());
}

void AdManager::ShowInterstitialAd() {
    if (interstitialAd && interstitialAd->IsLoaded()) interstitialAd->Show();
}

void AdManager::RequestAndLoadRewardedAd() {
    if (!initialized || !service_) return;
    rewardedAd = service_->CreateRewarded(kRewardedUnitId);
    if (!rewardedAd) return;
    // The car is looked up when the reward arrives, not when the ad is requested, and nothing
    // happens if there is none by then.
    rewardedAd->OnUserEarnedReward([](const AdReward&) {
        if (CarController* car = CarController::instance.get()) car->Revive();
    });
    rewardedAd->Load(CreateAdRequest());
}

void AdManager::ShowRewardedAd() {
    if (rewardedAd && rewardedAd->IsLoaded()) rewardedAd->Show();
}

// Resets the static flags only. An existing instance keeps its service and its initialized state.
void AdManager::ResetForTests() {
    gateEvaluated = false;
    ConnectionManager::adsInitialised = false;
}

}  // namespace rov
