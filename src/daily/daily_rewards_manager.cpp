/*
 * Runs the daily rewards window on top of the DailyRewards calendar. OnEnable subscribes to the
 * calendar, Start builds one tile per reward and wires the buttons, and OnInitialize starts a
 * per-frame routine that advances the clock, refreshes the countdown and opens the window when
 * permitted. UpdateUI turns availableReward and lastReward into tile states and buttons. A click
 * on the claim button goes to ClaimPrize, comes back through the OnClaimPrize listener with the
 * day, and ends in another UpdateUI.
 */
#include "daily/daily_rewards_manager.h"

#include "online/version_control_menu.h"

#include "online/connection_manager.h"
#include "platform/core/singleton.h"
#include "profile/new_player.h"

namespace rov {
namespace {

// A missing ConnectionManager counts as a clock that has not loaded, so UpdateUI falls back to the
// connection text.
bool ClockLoaded() {
    const ConnectionManager* c = ConnectionManager::instance.get();
    return c && c->realClockLoaded;
}

std::string Language() {
    const NewPlayer* p = NewPlayer::instance.get();
    return p ? p->language : std::string("English");
}

void SetShown(GameObject* go, bool shown) {
    if (go && go->activeSelf() != shown) go->SetActive(shown);
}

}  // namespace

// ---- one day tile --------------------------------------------------------------------------

void DailyRewardsUI::Initialize() {
    const std::string word = DailyRewardsManager::DayWord(Language());
    if (textDay) textDay->text = word + " " + std::to_string(day);
    if (textReward) textReward->text = reward.reward <= 0 ? reward.unit : std::to_string(reward.reward);
    if (imageReward) imageReward->sprite = reward.sprite;
}

// Compares before writing, so the caption is assigned only when its wording has changed; a tile
// whose day is still 0 is skipped.
void DailyRewardsUI::Update() {
    if (!textDay || day <= 0) return;
    const std::string want = DailyRewardsManager::DayWord(Language()) + " " + std::to_string(day);
    if (textDay->text != want) textDay->text = want;
}

// Shows the state UpdateUI has just stored. Claimed and still locked days share the dimmed
// colorUnclaimed, so the check mark is what tells them apart.
void DailyRewardsUI::Refresh() {
    if (imageReward)
        imageReward->color = state == DailyRewardState::UNCLAIMED_AVAILABLE ? colorClaim : colorUnclaimed;
    SetShown(claimedMark.get(), state == DailyRewardState::CLAIMED);
    SetShown(availableGlow.get(), state == DailyRewardState::UNCLAIMED_AVAILABLE);
}

// ---- the window ----------------------------------------------------------------------------

std::string DailyRewardsManager::ConnectionText(const std::string& language) {
    if (language == "English") return "Internet connection required";
    if (language == "Romanian") return "Este necesara conexiunea la internet";
    return {};
}

std::string DailyRewardsManager::ClaimNowText(const std::string& language) {
    if (language == "English") return "You can claim now";
    if (language == "Romanian") return "Poti revendica recompensa";
    return {};
}

std::string DailyRewardsManager::DayWord(const std::string& language) {
    if (language == "English") return "Day";
    if (language == "Romanian") return "Ziua";
    return {};
}

void DailyRewardsManager::Awake() {
    // A second window leaves here with isInstance_ still false, which makes its OnEnable and Start
    // return early, so it neither subscribes nor builds tiles.
    if (!KeepSingleInstance(this)) return;
    isInstance_ = true;
    if (canvas) canvas->SetActive(false);
}

void DailyRewardsManager::OnDestroy() {
    // A duplicate being destroyed must not clear the reference to the window that stays.
    if (instance.get() == this) instance = nullptr;
}

void DailyRewardsManager::OnEnable() {
    if (!isInstance_) return;
    if (!dailyRewards) dailyRewards = DailyRewards::instance();
    DailyRewards* calendar = dailyRewards.get();
    if (!calendar) return;
    // Tokens only mean something on the list that issued them, so the calendar is remembered apart
    // from dailyRewards, which is public and could be changed before OnDisable.
    registeredOn_ = calendar;
    Ref<DailyRewardsManager> self = this;
    claimToken_ = calendar->onClaimPrize.Add([self](int day) {
        if (self) self->OnClaimPrize(day);
    });
    initToken_ = calendar->onInitialize.Add([self](bool error, const std::string& message) {
        if (self) self->OnInitialize(error, message);
    });
}

void DailyRewardsManager::OnDisable() {
    if (DailyRewards* calendar = registeredOn_.get()) {
        calendar->onClaimPrize.Remove(claimToken_);
        calendar->onInitialize.Remove(initToken_);
    }
    registeredOn_ = nullptr;
}

void DailyRewardsManager::Start() {
    if (!isInstance_) return;
    // Tiles come first: the UpdateUI further down gives states only to tiles already in
    // dailyRewardUIs.
    InitializeDailyRewardsUI();
    if (buttonClose) buttonClose->gameObject()->SetActive(false);

    Ref<DailyRewardsManager> self = this;
    if (buttonReward)
        buttonReward->onClick.AddListener([self] {
            if (!self) return;
            // ClaimPrize reports the day through onClaimPrize, and OnClaimPrize fills the reward
            // panel from it. UpdateUI then reads the calendar again; readyToClaim is cleared
            // beforehand because UpdateUI leaves it untouched when the clock or the sign-in is
            // missing.
            if (self->dailyRewards) self->dailyRewards->ClaimPrize();
            self->readyToClaim = false;
            self->UpdateUI();
        });
    // Hides the panel as well as the canvas, so the next opening shows the tiles and not the old
    // prize.
    auto closeAll = [self] {
        if (!self) return;
        if (self->panelReward) self->panelReward->SetActive(false);
        if (self->canvas) self->canvas->SetActive(false);
    };
    if (buttonCloseReward) buttonCloseReward->onClick.AddListener(closeAll);
    if (buttonResumeReward) buttonResumeReward->onClick.AddListener(closeAll);
    auto closeWindow = [self] {
        if (self && self->canvas) self->canvas->SetActive(false);
    };
    if (buttonClose) buttonClose->onClick.AddListener(closeWindow);
    if (buttonCloseWindow) buttonCloseWindow->onClick.AddListener(closeWindow);
    UpdateUI();
    // A clock loaded earlier in the process told OnInitialize before the tiles existed.
    if (dailyRewards && dailyRewards->isLoaded) SnapToReward();
}

void DailyRewardsManager::InitializeDailyRewardsUI() {
    DailyRewards* calendar = dailyRewards.get();
    if (!calendar || !dailyRewardTemplate || !dailyRewardsGroup) {
        Log::Warning("daily rewards window: no calendar, tile template or grid; no tiles made");
        return;
    }
    Transform* group = dailyRewardsGroup->transform();
    // Days count from 1 to match GetReward, while dailyRewardUIs counts from 0: day 4 is at index
    // 3 as long as every copy has its tile component.
    for (int day = 1; day <= static_cast<int>(calendar->rewards.size()); ++day) {
        GameObject* copy = Instantiate(dailyRewardTemplate.get(), group);
        copy->name = "DailyReward" + std::to_string(day);
        copy->transform()->localScale = {1, 1, 1};
        copy->SetActive(true);
        auto* tile = copy->GetComponent<DailyRewardsUI>();
        if (!tile) continue;
        tile->day = day;
        if (const Reward* r = calendar->GetReward(day)) tile->reward = *r;
        tile->Initialize();
        dailyRewardUIs.push_back(tile);
    }
}

bool DailyRewardsManager::SignedInOrDev() const {
    const ConnectionManager* c = ConnectionManager::instance.get();
    const bool signedIn = c && c->cloudUserID != ConnectionManager::kNoUser;
    return signedIn || Application::isEditor;
}

void DailyRewardsManager::SetText(const std::string& value) {
    // Another language has no wording: the line stays as it was.
    if (textTimeLeft && !value.empty()) textTimeLeft->text = value;
}

// Needs the network clock and a signed-in player; without either it shows the connection text and
// offers only the close button. CheckRewards runs first because availableReward and lastReward are
// read straight after it.
void DailyRewardsManager::UpdateUI() {
    DailyRewards* calendar = dailyRewards.get();
    if (calendar && ClockLoaded() && SignedInOrDev()) {
        calendar->CheckRewards();
        const int available = calendar->availableReward;
        const int last = calendar->lastReward;
        bool claimable = false;
        for (const Ref<DailyRewardsUI>& ref : dailyRewardUIs) {
            DailyRewardsUI* tile = ref.get();
            if (!tile) continue;
            // The available day is tested first, since it can also lie above last. With available
            // 4, last 3 and seven tiles, days 1 to 3 become claimed, day 4 available and days 5 to
            // 7 locked.
            if (tile->day == available) {
                tile->state = DailyRewardsUI::DailyRewardState::UNCLAIMED_AVAILABLE;
                claimable = true;
            } else if (tile->day > last) {
                tile->state = DailyRewardsUI::DailyRewardState::UNCLAIMED_UNAVAILABLE;
            } else {
                tile->state = DailyRewardsUI::DailyRewardState::CLAIMED;
            }
            tile->Refresh();
        }
        if (buttonReward) buttonReward->gameObject()->SetActive(claimable);
        if (buttonClose) buttonClose->gameObject()->SetActive(!claimable);
        // Without a claimable day the text is left to CheckTimeDifference, which writes the
        // countdown there.
        if (claimable) {
            SnapToReward();
            SetText(ClaimNowText(Language()));
        }
        readyToClaim = claimable;
        return;
    }
    SetText(ConnectionText(Language()));
    if (buttonReward) buttonReward->gameObject()->SetActive(false);
    if (buttonClose) buttonClose->gameObject()->SetActive(true);
}

void DailyRewardsManager::SnapToReward() {
    DailyRewards* calendar = dailyRewards.get();
    if (!calendar || dailyRewardUIs.empty() || !scrollRect || !scrollRect->content) return;
    if (dailyRewardsGroup) dailyRewardsGroup->SetLayout();
    // Used as a zero-based index, lastReward points at the day after the last claimed one: 3 gives
    // index 3, which is day 4. After the last day, 7 of 7, it is clamped to index 6.
    int i = calendar->lastReward;
    if (i >= static_cast<int>(dailyRewardUIs.size())) i = static_cast<int>(dailyRewardUIs.size()) - 1;
    if (i < 0) i = 0;
    DailyRewardsUI* tile = dailyRewardUIs[static_cast<size_t>(i)].get();
    const int children = scrollRect->content->transform()->childCount();
    if (!tile || children == 0) return;
    snappedTile = i;
    scrollRect->SetVerticalNormalizedPosition(static_cast<float>(tile->transform()->GetSiblingIndex()) /
                                              static_cast<float>(children));
}

void DailyRewardsManager::OnInitialize(bool error, const std::string& /*errorMessage*/) {
    // After a failed clock no tick routine starts, so the countdown does not run and the window
    // does not open by itself.
    if (error) return;
    DailyRewards* calendar = dailyRewards.get();
    if (!calendar) return;
    const int available = calendar->availableReward;
    UpdateUI();
    // Opening by itself also waits for the remote switch: with useDaily off a claim pays
    // nothing, and a window announcing a reward that never arrives would mislead the player.
    // The switch may arrive after the clock, so the tick routine looks again every frame.
    openWhenAllowed_ = available > 0 && SignedInOrDev();
    if (canvas) canvas->SetActive(false);
    OpenIfAllowed();
    SnapToReward();
    CheckTimeDifference();
    StartCoroutine(TickTime());
}

Routine DailyRewardsManager::TickTime() {
    for (;;) {
        co_await NextFrame{};
        if (DailyRewards* calendar = dailyRewards.get()) calendar->TickTime();
        CheckTimeDifference();
        OpenIfAllowed();
    }
}

void DailyRewardsManager::OpenIfAllowed() {
    // An account message (update, connection, ban, clone, referral) always stays on top: the
    // calendar steps aside while one is up and comes back once it has been closed.
    const VersionControlMenu* message = VersionControlMenu::Find();
    if (message && message->IsOpen()) {
        // A window that was closed is not marked here, so the message alone does not make it open
        // afterwards.
        if (canvas && canvas->activeSelf()) {
            canvas->SetActive(false);
            openWhenAllowed_ = true;
        }
        return;
    }
    const ConnectionManager* c = ConnectionManager::instance.get();
    if (!openWhenAllowed_ || !c || c->useDaily != "yes") return;
    // Cleared on opening, so a player who closes the window is not shown it again on the next
    // frame.
    openWhenAllowed_ = false;
    if (canvas) canvas->SetActive(true);
}

void DailyRewardsManager::CheckTimeDifference() {
    DailyRewards* calendar = dailyRewards.get();
    if (!calendar) return;
    const DateTicks t = calendar->GetTimeDifference();
    // While a claim waits the text stays put. Only a claim more than 48 hours overdue goes through
    // UpdateUI, and so CheckRewards, again, as the day on offer may have changed.
    if (readyToClaim) {
        if (t < -std::chrono::hours(48)) UpdateUI();
        return;
    }
    if (t <= DateTicks::zero()) {
        readyToClaim = true;
        UpdateUI();
        SnapToReward();
        return;
    }
    // GetFormattedTime keeps the hours below 24; 5 hours and 7 minutes left reads 05:07:00.
    if (textTimeLeft) textTimeLeft->text = DailyRewards::GetFormattedTime(t);
}

void DailyRewardsManager::OnClaimPrize(int day) {
    if (panelReward) panelReward->SetActive(true);
    DailyRewards* calendar = dailyRewards.get();
    const Reward* r = calendar ? calendar->GetReward(day) : nullptr;
    if (!r) return;
    if (imageReward) imageReward->sprite = r->sprite;
    if (r->reward > 0 && textReward) textReward->text = std::to_string(r->reward);
}

// ---- the garage button ---------------------------------------------------------------------

void ButtonDailyRewards::Start() {
    if (!button) button = GetComponent<Button>();
    Ref<ButtonDailyRewards> self = this;
    if (button)
        button->onClick.AddListener([self] {
            if (self) self->OnClick();
        });
}

// The sign-in is not tested here: a signed-out player can open the window and finds the connection
// text in it.
void ButtonDailyRewards::OnClick() {
    const ConnectionManager* c = ConnectionManager::instance.get();
    if (!c || c->useDaily != "yes" || !c->realClockLoaded) return;
    DailyRewardsManager* manager = DailyRewardsManager::instance.get();
    if (manager && manager->canvas) manager->canvas->SetActive(true);
}

}  // namespace rov
