/*
 * Reads and checks the list of daily rewards and runs the calendar that hands them out by network
 * time. Start launches Initialise, which waits for the clock; CheckRewards then compares it with
 * the last claim kept in Prefs and sets availableReward, where 0 means nothing is due and n means
 * day n. ClaimPrize announces that day, stores it with the time and checks again.
 */
#include "daily/daily_rewards.h"

#include <cmath>
#include <cstdlib>

#include <date/date.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "online/online_settings.h"
#include "platform/core/data_reader.h"
#include "platform/core/settings_file.h"

namespace rov {
namespace {

SettingsFile<DailyRewardList>& File() {
    static SettingsFile<DailyRewardList> file("daily reward list", DailyRewardList::kMaxBytes);
    return file;
}

// Rejects control bytes only, so UTF-8 text passes. The unsigned type matters: as a signed char a
// byte such as 0xC3 would be negative and fail the first test. An empty string passes, so Parse
// tests for that itself.
bool Printable(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

constexpr const char* kRoundTripRead = "yyyy-MM-dd'T'HH:mm:ss.fffffffK";

}  // namespace

// ---- the reward list -----------------------------------------------------------------------

const std::vector<std::string>& DailyRewardList::KnownIcons() {
    static const std::vector<std::string> icons{"coins", "coin_stack", "gems", "gem_pile", "chest"};
    return icons;
}

DailyRewardList DailyRewardList::Defaults() {
    DailyRewardList l;
    l.rewards = {
        {"Coins", 1000, "coins"}, {"Gems", 5, "gems"},           {"Coins", 2500, "coin_stack"},
        {"Gems", 10, "gem_pile"}, {"Coins", 5000, "coin_stack"}, {"Gems", 20, "gem_pile"},
        {"Gems", 50, "chest"},
    };
    return l;
}

std::string DailyRewardList::DefaultPath() {
    return Application::AssetPath("daily_rewards.json");
}

// Fills a local list and assigns it to out at the very end, so a bad file leaves the caller's list
// as it was. Errors name the exact spot, such as rewards[2].unit for the third day.
bool DailyRewardList::Parse(const std::string& path, const std::string& text, DailyRewardList& out,
                            std::string& error) {
    data::Reader r(path, &error);
    auto parsed = r.ParseObject(text);
    if (!parsed || !r.OnlyKnownKeys(*parsed, {"rewards"})) return false;
    const nlohmann::json& j = *parsed;
    auto list = j.find("rewards");
    if (list == j.end() || !list->is_array()) return r.Fail("rewards", "must be a list");
    if (list->empty() || list->size() > kMaxDays)
        return r.Fail("rewards", fmt::format("must hold 1 to {} days", kMaxDays));
    DailyRewardList l;
    for (size_t i = 0; i < list->size(); ++i) {
        const nlohmann::json& e = (*list)[i];
        const std::string where = fmt::format("rewards[{}]", i);
        const std::string p = where + ".";
        if (!e.is_object()) return r.Fail(where, "must be an object");
        if (!r.OnlyKnownKeys(e, {"unit", "reward", "icon"}, p)) return false;
        Reward reward;
        if (!r.String(e, "unit", p, reward.unit, data::Need::Required, 32)) return false;
        if (reward.unit.empty() || !Printable(reward.unit))
            return r.Fail(p + "unit", "must be a text of 1 to 32 printable bytes");
        if (!r.Int(e, "reward", p, reward.reward, {0, kMaxAmount})) return false;
        std::string icon;
        bool known = false;
        if (r.String(e, "icon", p, icon))
            for (const std::string& k : KnownIcons()) known = known || k == icon;
        // Tested before known, so a failure inside the reader keeps its own message instead of the
        // list of icon names.
        if (!r.ok()) return false;
        if (!known) {
            std::string names;
            for (const std::string& k : KnownIcons()) names += (names.empty() ? "" : ", ") + k;
            return r.Fail(p + "icon", "must be one of " + names);
        }
        reward.icon = icon;
        l.rewards.push_back(reward);
    }
    out = l;
    return true;
}

bool DailyRewardList::Load(const std::string& path) {
    return File().Load(path);
}

const DailyRewardList& DailyRewardList::Get() {
    return File().Get();
}

// ---- round-trip times ----------------------------------------------------------------------

std::string FormatRoundTrip(const LocalDateTime& t) {
    // The offset counts minutes. Its sign is split off first, because dividing a negative count
    // would put a minus on both parts: -330 becomes -05:30.
    const long long m = t.offset.count();
    const long long a = m < 0 ? -m : m;
    return date::format("%Y-%m-%dT%H:%M:%S", t.Local()) +
           fmt::format("{}{:02}:{:02}", m < 0 ? '-' : '+', a / 60, a % 60);
}

std::optional<LocalDateTime> ParseRoundTrip(const std::string& text) {
    auto parsed = ParseExactDateTime(text, kRoundTripRead);
    if (!parsed) return std::nullopt;
    // A time without an offset is read as the device's local time. With one, the offset is
    // subtracted: 12:00 at +02:00 is 10:00 UTC.
    if (!parsed->offset) return LocalDateTime::InDeviceZone(DeviceLocalToUtc(parsed->wall));
    LocalDateTime t;
    t.utc = date::sys_time<DateTicks>{(parsed->wall - *parsed->offset).time_since_epoch()};
    t.offset = *parsed->offset;
    return t;
}

// ---- the calendar --------------------------------------------------------------------------

void DailyRewards::Awake() {
    registered_ = RegisterInstance(this);
    if (!registered_) return;
    // Values set before Awake win; only empty ones are filled from the settings and the reward
    // list.
    if (realClock.url.empty()) realClock = OnlineSettings::Get().realClock;
    if (rewards.empty()) rewards = DailyRewardList::Get().rewards;
}

void DailyRewards::Start() {
    if (registered_) StartCoroutine(Initialise());
}

void DailyRewards::OnDestroy() {
    UnregisterInstance(this);
}

Routine DailyRewards::Initialise() {
    co_await LoadDate(realClock);
    if (errorExists) {
        Log::Warning("daily rewards: the network clock did not load ({}); no rewards in this run", errorText);
        onInitialize.Invoke(true, errorText);
        co_return;
    }
    // Runs before the event, so listeners already find the available day in place.
    CheckRewards();
    Log::Info("daily rewards: network time {}, day {} available", FormatRoundTrip(now), availableReward);
    onInitialize.Invoke(false, std::string());
}

void DailyRewards::OnApplicationPause(bool paused) {
    if (!paused) OnResume();
    CheckRewards();
}

void DailyRewards::CheckRewards() {
    const std::string stored = Prefs::GetString(LAST_REWARD_TIME, "");
    lastReward = Prefs::GetInt(LAST_REWARD, 0);
    if (stored.empty()) {
        availableReward = 1;
        return;
    }
    auto parsed = ParseRoundTrip(stored);
    if (!parsed) {
        // Only this game writes the key; a damaged value starts the cycle over rather than
        // locking the calendar for good.
        Log::Warning("daily rewards: preference '{}' holds '{}', not a round-trip time; day 1 is offered",
                     LAST_REWARD_TIME, stored);
        availableReward = 1;
        lastReward = 0;
        return;
    }
    lastRewardTime = *parsed;
    using Hours = std::chrono::duration<double, std::ratio<3600>>;
    const double hours = std::abs(std::chrono::duration_cast<Hours>(now.utc - lastRewardTime.utc).count());
    // Truncation gives whole days since the claim. After claiming day 3, 20 hours give 0 and
    // nothing is due, 30 hours give 1 and offer day 4, and 50 hours give 2 and start again at day
    // 1. A claim of the last day is also followed by day 1.
    const long long d = static_cast<long long>(hours / 24.0);
    if (d == 0) {
        availableReward = 0;
    } else if (d == 1) {
        if (lastReward == static_cast<int>(rewards.size())) {
            availableReward = 1;
            lastReward = 0;
        } else {
            availableReward = lastReward + 1;
        }
    } else {
        availableReward = 1;
        lastReward = 0;
    }
}

// With nothing due this only refreshes the state. Otherwise listeners hear the day before it is
// stored, and the closing check finds zero hours since the claim, which sets availableReward to 0
// and stops a second claim at the same time.
void DailyRewards::ClaimPrize() {
    if (availableReward <= 0) {
        CheckRewards();
        return;
    }
    onClaimPrize.Invoke(availableReward);
    Prefs::SetInt(LAST_REWARD, availableReward);
    Prefs::SetString(LAST_REWARD_TIME, FormatRoundTrip(now));
    CheckRewards();
}

// Time left until 24 hours after the last claim: 12 hours after claiming it is 12 hours, and from
// 24 hours on it is zero or negative. It needs the lastRewardTime that CheckRewards reads from
// Prefs.
DateTicks DailyRewards::GetTimeDifference() const {
    return (lastRewardTime.utc + std::chrono::hours(24)) - now.utc;
}

// Days count from 1, so availableReward can be passed directly unless it is 0, which logs an error
// and gives null. The pointer goes into rewards and is valid only until that list changes.
const Reward* DailyRewards::GetReward(int day) const {
    if (day < 1 || day > static_cast<int>(rewards.size())) {
        Log::Error("daily rewards: day {} is outside the list of {} days", day, rewards.size());
        return nullptr;
    }
    return &rewards[static_cast<size_t>(day - 1)];
}

}  // namespace rov
