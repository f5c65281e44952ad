/*
 * Simulates an ad network on the desktop: timers settle the loads after a configured delay, and
 * ads are drawn as UI objects on canvases of their own. The network and its ads hold one shared
 * state object, whose frame hook on the overlay canvas drives the timers. A load logs the request,
 * draws success or failure and, when its timer fires, marks the ad's slot as loaded and settles
 * the task. Initialize has to complete first, or loads fault at once. Banners derive a strip from
 * their slot, while full-screen ads build an overlay with its own countdown, one at a time across
 * the network.
 */
#include "platform/services/desktop_ads.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <mutex>
#include <utility>

#include "platform/services/desktop_overlay.h"

namespace rov {

namespace {

using namespace desktop;

constexpr Color kAdBackdrop = Color::RGB(0x0E1320);
constexpr Color kBadge = Color::RGB(0xFFC53D);
constexpr Color kTrack = Color::RGB(0x2A3244);
// Card colour of an interstitial; the one below is for rewarded ads.
constexpr Color kCreativeA = Color::RGB(0x3D7BFD);
constexpr Color kCreativeB = Color::RGB(0x7B4FD6);

// What an ad object shares with its loads in flight, so a load that outlives its ad is harmless.
struct AdSlot {
    bool loaded = false;
    bool destroyed = false;
    // Set by the banner before it loads; full-screen ads leave it empty, so Load tests it before
    // calling.
    std::function<void()> onLoaded;
};

// A small rounded "Ad" mark, as networks label their creatives.
void AdBadge(Transform* parent, const std::string& name, Vector2 anchor, Vector2 pos, float height) {
    // Everything scales with the height: 40 gives a mark 60 wide with a label of size 24.
    Image* badge = ui::MakeImage(parent, name, kBadge, anchor, pos, {height * 1.5f, height}, height * 0.25f);
    badge->raycastTarget = false;
    ui::MakeText(badge->transform(), name + "Label", "Ad", int(height * 0.62f), style::kInk,
                 TextAnchor::MiddleCenter, ui::kCenter, {0, 0}, {height * 1.5f, height}, true);
}

}  // namespace

// Owned jointly by the network and its ads, so an ad keeps working after the network object is
// gone. UI hooks hold it weakly.
struct DesktopAdNetwork::Shared {
    struct Timer {
        double remaining;
        std::function<void()> finish;
    };

    // Members are initialised in declaration order, so settings must stay declared before rng,
    // which takes its seed from it.
    explicit Shared(DesktopAdSettings s) : settings(std::move(s)), rng(settings.seed) {
        // Keeps the failure threshold computed in Load between 0 and 1,000,000, so its cast to
        // unsigned cannot wrap.
        settings.failureRate = std::clamp(settings.failureRate, 0.0, 1.0);
    }

    DesktopAdSettings settings;
    mutable std::mutex mutex;  // guards the fields read by the queries below
    Pcg32 rng;
    bool initialized = false;
    AdRequestConfiguration configuration;
    bool pauseApp = false;
    std::vector<AdRequestRecord> requests;
    int bannerClicks = 0;

    // Main thread only.
    std::vector<Timer> timers;
    Ref<Canvas> canvas;
    Ref<Canvas> bannerCanvas;
    // The full-screen overlay on screen; reads as none once it went away with its engine.
    Ref<GameObject> fullScreen;
    // Filled in by the network's constructor. It is weak because a strong pointer to itself would
    // keep the state alive forever.
    std::weak_ptr<Shared> self;

    Canvas* Screen() {
        // Read before EnsureCanvas fills the reference. A canvas that has to be created again
        // later counts as fresh too and gets its clock back.
        bool fresh = !canvas;
        Canvas* c = EnsureCanvas(canvas, "AdCanvas", kAdsOrder);
        if (c && fresh) {
            HookOf(c)->onFrame = [weak = self](float dt) {
                if (auto s = weak.lock()) s->Tick(dt);
            };
        }
        return c;
    }

    // The banner's own layer (no clock of its own: the timers run on the overlay canvas).
    Canvas* BannerScreen() {
        // Called for its side effect as well: the overlay canvas carries the clock, so it must
        // exist even when only banners are used.
        if (!Screen()) return nullptr;
        return EnsureCanvas(bannerCanvas, "AdBannerCanvas", settings.bannerSortingOrder);
    }

    // Runs `finish` after `seconds` of unscaled time; at once when no engine keeps time.
    void After(double seconds, std::function<void()> finish) {
        // Here `finish` runs before After returns. Callers must therefore take their task from the
        // promise first and must not hold the mutex, which the callback of Initialize locks.
        if (!Screen()) {
            finish();
            return;
        }
        timers.push_back(Timer{seconds, std::move(finish)});
    }

    void Tick(float dt) {
        // Due callbacks are moved out and run after the loop, because a callback may start a new
        // load and push to `timers`, which would invalidate the iterator. Timers due in the same
        // tick run in the order they were added.
        std::vector<std::function<void()>> due;
        for (auto it = timers.begin(); it != timers.end();) {
            it->remaining -= dt;
            // The tolerance absorbs rounding from the repeated subtraction, so a timer a hair
            // above zero does not wait another frame.
            if (it->remaining <= 1e-9) {
                due.push_back(std::move(it->finish));
                it = timers.erase(it);
            } else {
                ++it;
            }
        }
        for (auto& f : due) f();
    }

    // Settles the returned task from a timer, or at once when the request is refused. The record
    // is pushed before the checks, so refused requests show up in the log too.
    Task<Unit> Load(const char* kind, const std::string& unitId, const AdRequest& request,
                    const std::shared_ptr<AdSlot>& slot) {
        bool fail = false;
        {
            // The lock ends with this block, before After, which may run the callback and the
            // task's listeners at once; those may call back into methods that lock.
            std::lock_guard<std::mutex> lock(mutex);
            requests.push_back(
                AdRequestRecord{kind, unitId, request.extras, configuration.tagForChildDirectedTreatment});
            if (!initialized) return Task<Unit>::FromError("not initialised");
            // One draw per accepted request keeps the failure pattern tied to the call sequence.
            fail = rng.Below(1000000u) < static_cast<std::uint32_t>(std::lround(settings.failureRate * 1e6));
        }
        // Tested after the draw, so once initialised a load on a destroyed ad still uses up a
        // random number.
        if (slot->destroyed) return Task<Unit>::FromError("destroyed");
        TaskCompletionSource<Unit> promise;
        Task<Unit> task = promise.GetTask();
        // Weak, so a pending load does not keep the slot of a dropped ad alive.
        std::weak_ptr<AdSlot> weak = slot;
        std::string what = std::string(kind) + " '" + unitId + "'";
        After(settings.loadDelaySeconds, [promise, weak, fail, what]() mutable {
            auto s = weak.lock();
            // Tested again because the ad can be destroyed or released during the delay. This
            // outcome wins over a drawn failure.
            if (!s || s->destroyed) {
                promise.SetException("destroyed");
            } else if (fail) {
                Log::Info("ads: {} failed to load: no fill", what);
                promise.SetException("no fill");
            } else {
                // The order matters: onLoaded makes the banner read this flag, and the task
                // completes last, so its listeners find the strip already built.
                s->loaded = true;
                if (s->onLoaded) s->onLoaded();
                promise.SetResult(Unit{});
            }
        });
        return task;
    }
};

namespace {

// The strip is derived state: Show, Hide, Destroy and a finished load change the flags, then Sync
// brings the strip in line with them.
class DesktopBannerAd final : public BannerAd, public std::enable_shared_from_this<DesktopBannerAd> {
  public:
    DesktopBannerAd(std::shared_ptr<DesktopAdNetwork::Shared> net, std::string unitId, BannerSize size,
                    AdPosition position)
        : net_(std::move(net)), unitId_(std::move(unitId)), size_(size), position_(position) {}
    // The strip belongs to the canvas and would otherwise stay on screen after its banner is gone.
    ~DesktopBannerAd() override { Remove(strip_.get()); }

    Task<Unit> Load(const AdRequest& request) override {
        // A strong pointer here would form a cycle: the ad owns the slot, the slot owns this
        // callback, and the callback would own the ad.
        slot_->onLoaded = [weak = weak_from_this()] {
            if (auto b = weak.lock()) b->Sync();
        };
        return net_->Load("banner", unitId_, request, slot_);
    }
    void Show() override {
        // Before a load has finished this only records the wish; the load's callback applies it
        // through Sync.
        wanted_ = true;
        Sync();
    }
    void Hide() override {
        wanted_ = false;
        Sync();
    }
    void Destroy() override {
        // Never reset, so a destroyed banner cannot be loaded again.
        slot_->destroyed = true;
        slot_->loaded = false;
        Sync();
    }
    bool IsLoaded() const override { return slot_->loaded; }
    bool IsVisible() const override { return slot_->loaded && wanted_ && !slot_->destroyed; }
    float HeightPixels() const override {
        // IsVisible tells what the flags ask for and can be true with no strip, for instance
        // without a screen, so the object itself is checked as well.
        if (!IsVisible() || !strip_ || !strip_->activeInHierarchy()) return 0;
        auto* rt = strip_->GetComponent<RectTransform>();
        return rt ? rt->screenRect().height : 0;
    }

  private:
    void Sync() {
        if (slot_->destroyed) {
            Remove(strip_.get());
            strip_ = nullptr;
            return;
        }
        bool visible = IsVisible();
        // Built on first need and then only switched on and off. If Build finds no canvas, strip_
        // stays null and the next Sync tries again.
        if (visible && !strip_) Build();
        if (strip_) strip_->SetActive(visible);
    }

    void Build() {
        Canvas* canvas = net_->BannerScreen();
        if (!canvas) return;
        bool full = size_ == BannerSize::AdaptiveFullWidth;
        bool top = position_ == AdPosition::Top;
        float height = full ? 110.0f : 100.0f;
        // Unused for a full-width strip, whose anchors span the canvas; the zero in sizeDelta then
        // adds nothing to that width.
        float width = full ? 0.0f : 640.0f;
        RectTransform* rt =
            ui::CreateUIObject("AdBanner", canvas->transform())->GetComponent<RectTransform>();
        // Serves as both anchor and pivot, so the strip sits flush with its screen edge and grows
        // inwards from it.
        float y = top ? 1.0f : 0.0f;
        if (full) {
            rt->anchorMin = {0, y};
            rt->anchorMax = {1, y};
            rt->pivot = {0.5f, y};
            rt->anchoredPosition = {0, 0};
            rt->sizeDelta = {0, height};
        } else {
            rt->Place({0.5f, y}, {0, 0}, {width, height});
        }
        // The whole strip is the banner's button: a tap is counted as a click and goes no further.
        Image* face = rt->gameObject()->AddComponent<Image>(style::kCard);
        face->raycastTarget = true;
        Button* click = rt->gameObject()->AddComponent<Button>();
        click->targetGraphic = face;
        // Captures the shared state weakly and a copy of the unit id, not the banner, so the
        // listener does not depend on the banner's lifetime.
        click->onClick.AddListener([weak = std::weak_ptr<DesktopAdNetwork::Shared>(net_), unit = unitId_] {
            auto net = weak.lock();
            if (!net) return;
            {
                std::lock_guard<std::mutex> lock(net->mutex);
                ++net->bannerClicks;
            }
            Log::Info("ads: banner '{}' clicked", unit);
        });
        // A hairline on the edge that faces the game.
        RectTransform* edge = ui::MakeStretched(rt->transform(), "AdBannerEdge");
        // For a top banner the edge facing the game is its bottom (0), for a bottom banner its top
        // (1).
        edge->anchorMin = {0, top ? 0.0f : 1.0f};
        edge->anchorMax = {1, top ? 0.0f : 1.0f};
        edge->pivot = {0.5f, 0.5f};
        edge->sizeDelta = {0, 3};
        edge->gameObject()->AddComponent<Image>(style::kLine);
        AdBadge(rt->transform(), "AdBannerBadge", ui::kLeft, {28, 0}, 40);
        // Texts fill the space between the badge and the action button, whatever the width.
        RectTransform* texts = ui::MakeStretched(rt->transform(), "AdBannerTexts", 108, 0, 228, 0);
        // Insets run left, bottom, right, top. In a strip 110 high the title spans 50.6 to 102 and
        // the unit line below spans 10 to 48.4, so the two do not overlap.
        Text* title = ui::MakeStretched(texts->transform(), "AdBannerText", 0, height * 0.46f, 0, 8)
                          ->gameObject()
                          ->AddComponent<Text>("Test banner", 34, style::kInk, TextAnchor::MiddleLeft);
        title->bold = true;
        title->wrap = false;
        title->resizeTextForBestFit = true;
        title->resizeTextMaxSize = 34;
        Text* unit = ui::MakeStretched(texts->transform(), "AdBannerUnit", 0, 10, 0, height * 0.56f)
                         ->gameObject()
                         ->AddComponent<Text>("Simulated ad network \xC2\xB7 " + unitId_, 24, style::kMuted,
                                              TextAnchor::MiddleLeft);
        // A long unit id stays on one line and shrinks, down to size 14.
        unit->wrap = false;
        unit->resizeTextForBestFit = true;
        unit->resizeTextMinSize = 14;
        unit->resizeTextMaxSize = 24;
        Image* cta = ui::MakeImage(rt->transform(), "AdBannerAction", style::kAccent, ui::kRight, {-28, 0},
                                   {170, 64}, 32);
        ui::MakeText(cta->transform(), "AdBannerActionLabel", "Open", 30, Color::white(),
                     TextAnchor::MiddleCenter, ui::kCenter, {0, 0}, {170, 64}, true);
        strip_ = rt->gameObject();
    }

    std::shared_ptr<DesktopAdNetwork::Shared> net_;
    std::string unitId_;
    BannerSize size_;
    AdPosition position_;
    std::shared_ptr<AdSlot> slot_ = std::make_shared<AdSlot>();
    bool wanted_ = true;  // a loaded banner shows itself unless hidden
    // Null until the first Build and again after Destroy.
    Ref<GameObject> strip_;
};

// The full-screen overlay of an interstitial or rewarded ad. Lives as long as its objects.
struct Overlay {
    Ref<GameObject> root;
    Ref<Text> countdown;
    Ref<Image> progress;
    // Kept beside `remaining` so that Refresh can work out the fraction shown by the progress bar.
    double total = 0;
    double remaining = 0;
    // Set once by Advance, which then stops counting; this is what limits the reward to one per
    // showing.
    bool finished = false;
};

// Builds the overlay on the ad canvas; null without a screen.
std::shared_ptr<Overlay> BuildOverlay(DesktopAdNetwork::Shared& net, bool rewarded, const std::string& unitId,
                                      double seconds) {
    Canvas* canvas = net.Screen();
    if (!canvas) return nullptr;
    auto o = std::make_shared<Overlay>();
    // A negative duration counts as zero, so the ad finishes on its first frame.
    o->total = o->remaining = std::max(0.0, seconds);

    RectTransform* root = ui::MakeStretched(canvas->transform(), "AdOverlay");
    root->gameObject()->AddComponent<Image>(kAdBackdrop);  // covers the game and swallows its taps
    o->root = root->gameObject();

    // Top bar: badge and countdown on the left, close on the right.
    AdBadge(root->transform(), "AdOverlayBadge", ui::kTopLeft, {48, -44}, 52);
    // The badge is 52 high and 78 wide, so it ends at 48 + 78 = 126 and the pill starts 16 further
    // on.
    Image* pill = ui::MakeImage(root->transform(), "AdCountdownPill", Color(1, 1, 1, 0.12f), ui::kTopLeft,
                                {142, -40}, {420, 60}, 30);
    pill->raycastTarget = false;
    o->countdown = ui::MakeText(pill->transform(), "AdCountdown", "", 30, Color::white(),
                                TextAnchor::MiddleCenter, ui::kCenter, {0, 0}, {400, 60}, true);
    // Show finds this button as the first Button under the overlay. Another one added ahead of it
    // would receive the close listener instead.
    CloseButton(root->transform(), "AdCloseButton", ui::kTopRight, {-44, -36}, 88, Color(1, 1, 1, 0.92f),
                style::kInk);

    // The creative: a coloured card with a few soft shapes, a headline and a call to action.
    Vector2 cardSize{1080, 600};
    Image* card = Card(root->transform(), "AdCreative", ui::kCenter, {0, 10}, cardSize, 36,
                       rewarded ? kCreativeB : kCreativeA);
    // The first shape reaches x = -420 - 150 = -570, beyond the card's edge at -540, so it needs
    // clipping.
    card->gameObject()->AddComponent<RectMask>();
    struct Dot {
        Vector2 pos;
        float side, alpha;
    };
    // Kept clear of the rounded corners: the mask clips to the square box.
    for (const Dot& d :
         {Dot{{-420, 170}, 300, 0.10f}, Dot{{430, -170}, 280, 0.08f}, Dot{{380, 190}, 140, 0.14f}}) {
        Image* dot = ui::MakeImage(card->transform(), "AdCreativeShape", Color(1, 1, 1, d.alpha), ui::kCenter,
                                   d.pos, {d.side, d.side}, d.side / 2);
        dot->raycastTarget = false;
    }
    ui::MakeText(card->transform(), "AdHeadline",
                 rewarded ? "Watch to the end for a reward" : "Sample advertisement", 58, Color::white(),
                 TextAnchor::MiddleCenter, ui::kCenter, {0, 120}, {960, 90}, true)
        ->resizeTextForBestFit = true;
    ui::MakeText(card->transform(), "AdBody",
                 "A stand-in ad from the simulated network. Nothing is bought or tracked.", 32,
                 Color(1, 1, 1, 0.86f), TextAnchor::MiddleCenter, ui::kCenter, {0, 30}, {860, 90});
    Image* cta =
        ui::MakeImage(card->transform(), "AdAction", Color::white(), ui::kCenter, {0, -110}, {320, 88}, 44);
    cta->raycastTarget = false;
    ui::MakeText(cta->transform(), "AdActionLabel", "Learn more", 34, rewarded ? kCreativeB : kCreativeA,
                 TextAnchor::MiddleCenter, ui::kCenter, {0, 0}, {320, 88}, true);
    ui::MakeText(card->transform(), "AdUnit", "Unit " + unitId, 24, Color(1, 1, 1, 0.7f),
                 TextAnchor::MiddleCenter, ui::kBottom, {0, 26}, {960, 34});

    // Progress along the bottom.
    Image* track =
        ui::MakeImage(root->transform(), "AdProgressTrack", kTrack, ui::kBottom, {0, 70}, {1080, 14}, 7);
    track->raycastTarget = false;
    Image* fill =
        ui::MakeStretched(track->transform(), "AdProgress")->gameObject()->AddComponent<Image>(kBadge);
    fill->type = Image::Type::Filled;
    fill->fillMethod = Image::FillMethod::Horizontal;
    // Starts empty; Refresh moves it towards 1 as the countdown runs.
    fill->fillAmount = 0;
    fill->raycastTarget = false;
    o->progress = fill;
    return o;
}

std::string CountdownText(bool rewarded, const Overlay& o) {
    // Rounds up, so 4.2 s left reads 5. Taking off 1e-6 first keeps a rounding excess such as
    // 3.0000001 from reading 4.
    int secs = static_cast<int>(std::ceil(std::max(0.0, o.remaining) - 1e-6));
    if (rewarded) return o.finished ? "Reward earned" : "Reward in " + std::to_string(secs) + " s";
    return o.finished ? "Advertisement" : "Advertisement \xC2\xB7 " + std::to_string(secs) + " s";
}

// Shared by both full-screen kinds: load, show once, count down, close.
template <typename Base>
class DesktopFullScreenAd : public Base, public std::enable_shared_from_this<DesktopFullScreenAd<Base>> {
  public:
    // Fixed at compile time by the base class; it selects the duration, the texts and colours, and
    // whether a reward is raised.
    static constexpr bool kRewarded = std::is_same_v<Base, RewardedAd>;

    DesktopFullScreenAd(std::shared_ptr<DesktopAdNetwork::Shared> net, std::string unitId)
        : net_(std::move(net)), unitId_(std::move(unitId)) {}
    // Releasing the last pointer to an ad on screen takes its overlay down without a closed event.
    ~DesktopFullScreenAd() override { Close(false); }

    Task<Unit> Load(const AdRequest& request) override {
        return net_->Load(kRewarded ? "rewarded" : "interstitial", unitId_, request, slot_);
    }
    bool IsLoaded() const override { return slot_->loaded && !slot_->destroyed; }

    void Show() override {
        // A new load may finish while this ad's overlay is still up. Show then does nothing and
        // the ad stays loaded for a later call.
        if (!IsLoaded() || overlay_) return;
        if (net_->fullScreen) {
            // Refused before the loaded flag is cleared, so this ad can still be shown later
            // without another load.
            this->RaiseFailedToShow("another full-screen ad is showing");
            return;
        }
        slot_->loaded = false;  // a shown ad is used up
        const auto& s = net_->settings;
        overlay_ =
            BuildOverlay(*net_, kRewarded, unitId_, kRewarded ? s.rewardedSeconds : s.interstitialSeconds);
        if (!overlay_) {
            this->RaiseFailedToShow("no screen to show the ad on");
            return;
        }
        net_->fullScreen = overlay_->root;
        // The overlay's callbacks must not own the ad, or an ad its holder has released would live
        // on for as long as the overlay is up.
        auto weak = this->weak_from_this();
        overlay_->root->GetComponentInChildren<Button>()->onClick.AddListener([weak] {
            if (auto ad = weak.lock()) ad->Close(true);
        });
        // Placed on the overlay's own root, so the countdown ends when the overlay is removed.
        auto* hook = overlay_->root->AddComponent<FrameHook>();
        hook->onFrame = [weak](float dt) {
            if (auto ad = weak.lock()) ad->Advance(dt);
        };
        // Fills in the countdown text, which is built empty, before the first frame tick.
        Refresh();
        this->RaiseOpened();
    }

    void Destroy() override {
        slot_->destroyed = true;
        slot_->loaded = false;
        Close(false);
    }

  private:
    void Advance(float dt) {
        // A finished ad stays on screen until it is closed; further frames change nothing.
        if (!overlay_ || overlay_->finished) return;
        overlay_->remaining -= dt;
        if (overlay_->remaining <= 1e-6) {
            // Clears any overshoot, so the progress bar ends at exactly 1.
            overlay_->remaining = 0;
            overlay_->finished = true;
            // Must be `if constexpr`: InterstitialAd has no such method, so a plain `if` would not
            // compile for it.
            if constexpr (kRewarded) this->RaiseUserEarnedReward(net_->settings.reward);
        }
        Refresh();
    }

    void Refresh() {
        if (!overlay_) return;
        // The fill is the share of time elapsed: with 7.5 of 30 s left it is 0.75. A zero duration
        // shows a full bar instead of dividing by zero.
        if (overlay_->countdown) overlay_->countdown->text = CountdownText(kRewarded, *overlay_);
        if (overlay_->progress)
            overlay_->progress->fillAmount =
                overlay_->total > 0 ? float(1.0 - overlay_->remaining / overlay_->total) : 1.0f;
    }

    // Takes the overlay down; `notify` raises the closed event (the player closed it).
    void Close(bool notify) {
        // This test also protects other ads: without it, destroying an ad that is not on screen
        // would clear `fullScreen` while another one is showing. Closing a rewarded ad early
        // raises no reward, since only Advance does that.
        if (!overlay_) return;
        Remove(overlay_->root.get());
        overlay_.reset();
        // Freed before the event is raised, so a closed handler can show the next ad straight
        // away.
        net_->fullScreen = nullptr;
        if (notify) this->RaiseClosed();
    }

    std::shared_ptr<DesktopAdNetwork::Shared> net_;
    std::string unitId_;
    std::shared_ptr<AdSlot> slot_ = std::make_shared<AdSlot>();
    // Set while this ad is on screen and null otherwise.
    std::shared_ptr<Overlay> overlay_;
};

}  // namespace

DesktopAdNetwork::DesktopAdNetwork(DesktopAdSettings settings)
    : shared_(std::make_shared<Shared>(std::move(settings))) {
    // Has to wait until make_shared has returned, as the state has no owning pointer during its
    // own constructor.
    shared_->self = shared_;
}

// Takes no ad down; ads still held elsewhere keep the shared state alive.
DesktopAdNetwork::~DesktopAdNetwork() = default;

std::vector<AdRequestRecord> DesktopAdNetwork::Requests() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    // Returns a copy made under the lock, so the caller can go through it while new requests are
    // logged.
    return shared_->requests;
}

bool DesktopAdNetwork::PauseAppWhileFullScreen() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    // Reads back the stored flag; showing an ad does not consult it.
    return shared_->pauseApp;
}

bool DesktopAdNetwork::IsShowingFullScreen() const {
    // Read without the mutex, so it belongs on the main thread like the reference itself.
    return static_cast<bool>(shared_->fullScreen);
}

void DesktopAdNetwork::SetRequestConfiguration(const AdRequestConfiguration& configuration) {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    // Load copies the child-directed tag into its record, so entries already logged keep their old
    // value.
    shared_->configuration = configuration;
}

void DesktopAdNetwork::SetPauseAppWhileFullScreen(bool pause) {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->pauseApp = pause;
}

Task<Unit> DesktopAdNetwork::Initialize() {
    TaskCompletionSource<Unit> promise;
    // Taken before After, which settles the promise immediately when there is no screen.
    Task<Unit> task = promise.GetTask();
    std::weak_ptr<Shared> weak = shared_;
    bool fails = shared_->settings.initializeFails;
    shared_->After(shared_->settings.initializeDelaySeconds, [promise, weak, fails]() mutable {
        auto s = weak.lock();
        if (!s) {
            promise.SetCanceled();
            return;
        }
        // A failure leaves `initialized` as it was, so without an earlier success loads go on
        // faulting.
        if (fails) {
            Log::Warning("ads: the simulated network was told to fail its initialisation");
            promise.SetException("initialisation failed");
            return;
        }
        {
            // The flag is set, and the lock released, before the task completes, so a listener can
            // call Load at once: it is accepted and does not deadlock.
            std::lock_guard<std::mutex> lock(s->mutex);
            s->initialized = true;
        }
        promise.SetResult(Unit{});
    });
    return task;
}

bool DesktopAdNetwork::IsInitialized() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->initialized;
}

int DesktopAdNetwork::BannerClicks() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->bannerClicks;
}

std::shared_ptr<BannerAd> DesktopAdNetwork::CreateBanner(const std::string& unitId, BannerSize size,
                                                         AdPosition position) {
    // Ads must be created through make_shared, otherwise weak_from_this stays empty and a finished
    // load would not bring up the strip.
    return std::make_shared<DesktopBannerAd>(shared_, unitId, size, position);
}

std::shared_ptr<InterstitialAd> DesktopAdNetwork::CreateInterstitial(const std::string& unitId) {
    return std::make_shared<DesktopFullScreenAd<InterstitialAd>>(shared_, unitId);
}

std::shared_ptr<RewardedAd> DesktopAdNetwork::CreateRewarded(const std::string& unitId) {
    // The RewardedAd base is what turns kRewarded on.
    return std::make_shared<DesktopFullScreenAd<RewardedAd>>(shared_, unitId);
}

}  // namespace rov
