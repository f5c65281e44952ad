#pragma once
// The daily reward calendar: one claim per 24 hours from a fixed list of days, advancing on
// consecutive periods, back to day 1 after a missed period or after the last day. Time comes from
// the network clock, fetched once and then advanced by the frame time, so the device's clock
// cannot unlock anything. The claim state lives in the preferences only.
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <fmt/format.h>
#include <vector>

#include "online/connection_manager.h"
#include "online/local_date_time.h"
#include "online/real_clock.h"
#include "platform/core/core.h"
#include "platform/render/graphics.h"

namespace rov {

// Listeners with tokens, so a component can take back exactly what it added.
template <typename... A>
class CallbackList {
  public:
    using Listener = std::function<void(A...)>;
    int Add(Listener fn) {
        listeners_[++last_] = std::move(fn);
        return last_;
    }
    void Remove(int token) { listeners_.erase(token); }
    size_t size() const { return listeners_.size(); }
    void Invoke(A... args) const {
        auto copy = listeners_;  // a listener may add or remove listeners
        for (auto& [token, fn] : copy)
            if (fn) fn(args...);
    }

  private:
    std::map<int, Listener> listeners_;
    int last_ = 0;
};

struct Reward {
    // "Coins" or "Gems" pay into the profile; any other unit is only shown.
    std::string unit;
    // 0 or less shows the unit instead of a number.
    int reward = 0;
    // Picture name from the reward list ("coins", "gems", ...); the window turns it into `sprite`.
    std::string icon;
    SpriteRef sprite;
    // Factor of the anti-tamper guard the amount is kept under; the plain amount is meant everywhere.
    int k_reward = 1;
};

// The reward list as shipped in assets/daily_rewards.json:
//   {"rewards": [{"unit": "Coins", "reward": 500, "icon": "coins"}, ...]}   (1 to 31 days)
// A file that is refused leaves the built-in 7-day list in place, with one log line naming the
// file and the field.
struct DailyRewardList {
    static constexpr size_t kMaxBytes = 16 * 1024;
    static constexpr size_t kMaxDays = 31;
    static constexpr int kMaxAmount = 1'000'000;
    static const std::vector<std::string>& KnownIcons();

    std::vector<Reward> rewards;

    static DailyRewardList Defaults();
    static std::string DefaultPath();
    static bool Parse(const std::string& path, const std::string& text, DailyRewardList& out,
                      std::string& error);
    static bool Load(const std::string& path);
    static const DailyRewardList& Get();
};

// The round-trip text form of a time: 2026-12-17T10:03:04.1234567-05:00 (local wall clock,
// seven fractional digits, offset from UTC). Reading also takes "Z" or no offset (device zone).
std::string FormatRoundTrip(const LocalDateTime& t);
std::optional<LocalDateTime> ParseRoundTrip(const std::string& text);

// Base of the calendar: one instance of T and the network clock handling.
template <typename T>
class DailyRewardsCore : public Component {
  public:
    std::string errorText;
    bool errorExists = false;
    LocalDateTime now;
    bool isLoaded = false;
    // Told once, when the clock has loaded (false, "") or failed (true, error text).
    CallbackList<bool, std::string> onInitialize;

    static inline Ref<T> _instance;

    // The registered one, else the first in the loaded scenes, else a new one kept across loads.
    static T* instance() {
        if (T* t = _instance.get()) return t;
        if (T* found = FindObjectOfType<T>(true)) {
            _instance = found;
            return found;
        }
        GameObject* go = GameObject::Create(T::kObjectName);
        DontDestroyOnLoad(go);
        return go->template AddComponent<T>();
    }

    Routine LoadDate(RealClock realClock) {
        using State = RealClockManager::State;
        while (RealClockManager::currentState == State::Loading) co_await NextFrame{};
        if (RealClockManager::currentState == State::NotLoaded)
            co_await RealClockManager::LoadRealClock(realClock);
        if (RealClockManager::currentState == State::Failed) {
            errorExists = true;
            errorText = RealClockManager::errorText;
            SetClockLoaded(false);
        } else if (RealClockManager::currentState == State::Loaded) {
            isLoaded = true;
            now = RealClockManager::realClockDate;
            SetClockLoaded(true);
        }
    }

    void RefreshTime() { now = RealClockManager::realClockDate; }

    // One frame of unscaled time on the calendar's clock, written back to the network clock.
    virtual void TickTime() {
        if (!isLoaded) return;
        now = now.AddSeconds(static_cast<double>(Time::unscaledDeltaTime));
        RealClockManager::realClockDate = now;
    }

    // "HH:MM:SS" of the span's hour (0-23), minute and second components.
    static std::string GetFormattedTime(DateTicks span);

  protected:
    // False when another instance exists already (this one is then being destroyed).
    bool RegisterInstance(T* self) {
        if (_instance && _instance.get() != self) {
            Destroy(gameObject());
            return false;
        }
        _instance = self;
        DontDestroyOnLoad(gameObject());
        return true;
    }
    void UnregisterInstance(T* self) {
        if (_instance.get() == self) _instance = nullptr;
    }
    void OnResume() {
        if (isLoaded) RefreshTime();
    }

  private:
    static void SetClockLoaded(bool loaded) {
        if (ConnectionManager* c = ConnectionManager::instance.get()) c->realClockLoaded = loaded;
    }
};

class DailyRewards : public DailyRewardsCore<DailyRewards> {
    ROV_COMPONENT(DailyRewards)
  public:
    static constexpr const char* kObjectName = "DailyRewards";
    static constexpr const char* LAST_REWARD_TIME = "LastRewardTime";
    static constexpr const char* LAST_REWARD = "LastReward";
    static constexpr const char* FMT = "O";
    static constexpr const char* MY_REWARD_KEY = "MY_REWARD_KEY";

    RealClock realClock;
    std::vector<Reward> rewards;
    LocalDateTime lastRewardTime;
    int availableReward = 0;
    int lastReward = 0;
    // Told with the day claimed, before the claim is stored.
    CallbackList<int> onClaimPrize;

    // The clock from the online settings and the shipped reward list, unless set before.
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

    void CheckRewards();
    void ClaimPrize();
    // Time left until the next claim; negative when overdue.
    DateTicks GetTimeDifference() const;
    // Day 1 first; null (and one log line) for a day outside the list.
    const Reward* GetReward(int day) const;
    static const char* GetLastRewardTimeKey() { return LAST_REWARD_TIME; }
    static const char* GetLastRewardKey() { return LAST_REWARD; }

  private:
    Routine Initialise();
    bool registered_ = false;
};

template <typename T>
std::string DailyRewardsCore<T>::GetFormattedTime(DateTicks span) {
    using namespace std::chrono;
    const long long hours = duration_cast<std::chrono::hours>(span).count() % 24;
    const long long minutes = duration_cast<std::chrono::minutes>(span).count() % 60;
    const long long seconds = duration_cast<std::chrono::seconds>(span).count() % 60;
    // Two digits at least, the sign in front. Formatted with fmt rather than by inserting into and
    // adding std::strings: at -O3 GCC 12 wrongly flags those under -Wrestrict (GCC bug 105329).
    auto d2 = [](long long v) { return fmt::format("{}{:02}", v < 0 ? "-" : "", v < 0 ? -v : v); };
    return fmt::format("{}:{}:{}", d2(hours), d2(minutes), d2(seconds));
}

}  // namespace rov
