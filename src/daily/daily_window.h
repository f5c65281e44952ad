#pragma once
// Builds the daily rewards window ("DailyRewardsCanvas", kept across scene loads) and its
// controller, with the calendar and the pay-out component, once per process.
//
// Controls: "ButtonClaim", "ButtonCloseDaily" (the cross, always there), "ButtonDailyOk" (shown
// while nothing can be claimed), "DailyTimeLeft", tiles "DailyReward1".., the reward panel
// "PanelReward" with "RewardAmount", "ButtonResumeReward" and "ButtonCloseReward".
#include <string>

#include "platform/render/graphics.h"

namespace rov {

class DailyRewardsManager;

namespace daily_window {

inline constexpr const char* kCanvasName = "DailyRewardsCanvas";
inline constexpr int kSortingOrder = 900;

// The calendar, the pay-out and the window; what exists already is kept. Returns the controller.
DailyRewardsManager* EnsureDailyRewards();
// The picture of a reward icon name of the reward list; null without a renderer.
SpriteRef IconSprite(const std::string& icon);

}  // namespace daily_window
}  // namespace rov
