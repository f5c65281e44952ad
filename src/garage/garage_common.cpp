/*
 * Answers the garage's questions about the profile (owned items, coins and gems) in a form that
 * tolerates a missing NewPlayer: ownership reads as false and balances as 0. The index checks
 * share one bounds-tested lookup, and the tile check first maps the tile to a file index. The rest
 * covers analytics, gated by a preference, and showing or hiding objects.
 */
#include "garage/garage_common.h"

#include <nlohmann/json.hpp>

#include "platform/core/prefs.h"
#include "platform/services/services.h"
#include "profile/new_player.h"
#include "profile/selector_manager.h"
#include "profile/vehicle_mapping.h"

namespace rov::garage {

NewPlayer* Player() {
    return NewPlayer::instance.get();
}

SelectorManager* Selector() {
    return SelectorManager::instance.get();
}

namespace {
// Tests both bounds before the cast to size_t, since a negative index would turn into a huge one.
bool Owns(const SharedArray<bool>& flags, int index) {
    return index >= 0 && index < flags.Length() && flags[static_cast<size_t>(index)];
}
}  // namespace

bool OwnsVehicleIndex(int index) {
    NewPlayer* p = Player();
    return p && Owns(p->vehicle, index);
}

bool OwnsCharacterIndex(int index) {
    NewPlayer* p = Player();
    return p && Owns(p->character, index);
}

bool OwnsLevelIndex(int index) {
    NewPlayer* p = Player();
    return p && Owns(p->level, index);
}

// Tiles start at 1, so 0 and below are refused before the mapping is asked.
bool OwnsVehicleTile(int tile) {
    return tile >= 1 && OwnsVehicleIndex(VehicleMapping::FileIndex(tile));
}

std::int64_t Coins() {
    NewPlayer* p = Player();
    return p ? p->coins : 0;
}

std::int32_t Gems() {
    NewPlayer* p = Player();
    return p ? p->gems : 0;
}

bool AnalyticsAllowed() {
    return Prefs::GetInt("Analytics", 1) == 1;
}

void LogAnalytics(const std::string& event, const std::string& groupId) {
    if (!AnalyticsAllowed()) return;
    auto analytics = Services::Get().analytics;
    if (!analytics) return;
    nlohmann::json params = nlohmann::json::object();
    if (!groupId.empty()) params[analytics::kParameterGroupId] = groupId;
    analytics->LogEvent(event, params);
}

void SetActive(GameObject* go, bool active) {
    // Acts only on a change, so callers may repeat the same state without another SetActive call.
    if (go && go->activeSelf() != active) go->SetActive(active);
}

void HideParentOf(const Component* c) {
    if (!c) return;
    if (Transform* parent = c->transform()->parent()) SetActive(parent->gameObject(), false);
}

}  // namespace rov::garage
