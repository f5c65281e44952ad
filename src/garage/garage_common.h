#pragma once
// Small helpers the garage components share: the long-lived objects they read, ownership through
// the vehicle mapping, and the colours the purchase states use.
#include <cstdint>
#include <string>

#include "platform/core/gameobject.h"
#include "platform/core/math.h"

namespace rov {

class NewPlayer;
class SelectorManager;

namespace garage {

NewPlayer* Player();
SelectorManager* Selector();

// Ownership by profile array index (0-based); false without a profile or out of range.
bool OwnsVehicleIndex(int index);
bool OwnsCharacterIndex(int index);
bool OwnsLevelIndex(int index);
// Ownership of a vehicle by garage tile (1-based), through the vehicle mapping.
bool OwnsVehicleTile(int tile);

std::int64_t Coins();
std::int32_t Gems();

// The analytics preference: events are sent while it is 1 (the default).
bool AnalyticsAllowed();
void LogAnalytics(const std::string& event, const std::string& groupId = {});

void SetActive(GameObject* go, bool active);
// Hides the parent of a cancel button (the holder shown while a confirmation is pending).
void HideParentOf(const Component* c);

// Price texts take look::kPriceText when affordable, look::kShortfallRed (look::kGemShortfall
// in the gem shop) with the shortfall when not.

}  // namespace garage
}  // namespace rov
