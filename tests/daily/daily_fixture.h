#pragma once
// A data folder with its own preferences, an engine, fake services, a fixed UTC device zone, the
// connection state and a profile, and the network clock set to a chosen instant (the calendar's
// injectable clock: RealClockManager is what it reads).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "daily/daily_rewards.h"
#include "daily/daily_rewards_manager.h"
#include "daily/integration_daily_rewards.h"
#include "online/connection_manager.h"
#include "online_clock/clock_fixture.h"
#include "profile/new_player.h"
#include "profile/save_system.h"

namespace rov::testing {

using namespace std::chrono_literals;

// 2026-12-17 10:00:00 UTC.
inline date::sys_time<DateTicks> Base() {
    using namespace date::literals;
    return date::sys_days{2026_y / date::December / 17} + 10h;
}

inline LocalDateTime At(DateTicks fromBase) {
    return LocalDateTime::InDeviceZone(Base() + fromBase);
}

class DailyTest : public OnlineClockTest {
  protected:
    ConnectionManager* connection = nullptr;
    NewPlayer* player = nullptr;

    void SetUp() override {
        OnlineClockTest::SetUp();
        RealClockManager::Reset();
        connection = GameObject::Create("ConnectionManager")->AddComponent<ConnectionManager>();
        player = GameObject::Create("NewPlayer")->AddComponent<NewPlayer>();
        player->SetValuesDefault();
        player->language = "English";
        SignIn(true);
        connection->useDaily = "yes";
    }
    void TearDown() override {
        RealClockManager::Reset();
        OnlineClockTest::TearDown();
    }

    void SignIn(bool in) {
        connection->cloudAvailable = in;
        connection->gameServicesAvailable = in;
        connection->cloudUserID = in ? "cloud-user-1" : ConnectionManager::kNoUser;
    }
    // The network clock as loaded by an earlier caller, at `when`.
    void ClockLoadedAt(LocalDateTime when) {
        RealClockManager::realClockDate = when;
        RealClockManager::currentState = RealClockManager::State::Loaded;
    }
    void StoreClaim(int day, LocalDateTime when) {
        Prefs::SetInt(DailyRewards::LAST_REWARD, day);
        Prefs::SetString(DailyRewards::LAST_REWARD_TIME, FormatRoundTrip(when));
    }
    // The calendar with the shipped list and its pay-out, started with the clock at `now`.
    DailyRewards* Calendar(LocalDateTime now) {
        ClockLoadedAt(now);
        DailyRewards* d = DailyRewards::instance();
        d->gameObject()->AddComponent<IntegrationDailyRewards>();
        Frame();
        return d;
    }
};

}  // namespace rov::testing
