#pragma once
// The daily rewards window: one tile per day, the countdown or status line, the claim button and
// the panel that shows what was won. It opens by itself once the network clock has loaded when a
// reward waits, the player is signed in and useDaily is "yes", and from the garage's daily button.
#include <string>
#include <vector>

#include "daily/daily_rewards.h"
#include "platform/ui/ui.h"

namespace rov {

class DailyRewardsUI : public Component {
    ROV_COMPONENT(DailyRewardsUI)
  public:
    enum class DailyRewardState { UNCLAIMED_AVAILABLE = 0, UNCLAIMED_UNAVAILABLE = 1, CLAIMED = 2 };

    Ref<Text> textDay;
    Ref<Text> textReward;
    Ref<Image> imageRewardBackground;
    Ref<Image> imageReward;
    Color colorClaim = Color::white();
    Color colorUnclaimed{1, 1, 1, 0.45f};
    // Optional marks of our tiles: a check on claimed days, a glow around the one to claim.
    Ref<GameObject> claimedMark;
    Ref<GameObject> availableGlow;

    int day = 0;
    Reward reward;
    DailyRewardState state = DailyRewardState::UNCLAIMED_UNAVAILABLE;

    void Initialize();
    void Refresh();
    // The "Day N" caption follows a language switch made while the window exists.
    void Update() override;
};

class DailyRewardsManager : public Component {
    ROV_COMPONENT(DailyRewardsManager)
  public:
    static inline Ref<DailyRewardsManager> instance;

    Ref<GameObject> canvas;
    Ref<GameObject> dailyRewardTemplate;
    Ref<GameObject> panelReward;
    Ref<Text> textReward;
    Ref<Image> imageReward;
    Ref<Button> buttonCloseReward;
    Ref<Button> buttonResumeReward;
    Ref<Button> buttonReward;
    Ref<Button> buttonClose;
    Ref<Button> buttonCloseWindow;
    Ref<Text> textTimeLeft;
    Ref<GridLayoutGroup> dailyRewardsGroup;
    Ref<ScrollRect> scrollRect;
    bool readyToClaim = false;
    std::vector<Ref<DailyRewardsUI>> dailyRewardUIs;
    Ref<DailyRewards> dailyRewards;
    // The tile index the last SnapToReward brought into view (-1 before the first).
    int snappedTile = -1;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnDestroy() override;

    void InitializeDailyRewardsUI();
    void UpdateUI();
    void SnapToReward();
    void CheckTimeDifference();
    void OnClaimPrize(int day);
    void OnInitialize(bool error, const std::string& errorMessage);
    Routine TickTime();

    // The texts of the window by language; empty for another language (the text stays as it was).
    static std::string ConnectionText(const std::string& language);
    static std::string ClaimNowText(const std::string& language);
    static std::string DayWord(const std::string& language);

  private:
    void SetText(const std::string& value);
    void OpenIfAllowed();
    bool openWhenAllowed_ = false;
    bool SignedInOrDev() const;
    bool isInstance_ = false;
    int claimToken_ = 0;
    int initToken_ = 0;
    Ref<DailyRewards> registeredOn_;
};

class ButtonDailyRewards : public Component {
    ROV_COMPONENT(ButtonDailyRewards)
  public:
    Ref<Button> button;
    void Start() override;
    // Shows the window with useDaily "yes" and the network clock loaded.
    void OnClick();
};

}  // namespace rov
