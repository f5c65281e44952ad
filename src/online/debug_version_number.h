#pragma once
// The garage menu's version check: may this copy be played? Signed in, the remote configuration
// names the accepted versions and carries the feature switches; not signed in, play goes on
// offline until the day after the last signed-in start. Refusals open the "VersionControlUI"
// window (connection required, or update required).
#include <functional>
#include <map>
#include <string>

#include <date/date.h>

#include "platform/core/gameobject.h"

namespace rov {

class DebugVersionNumber : public Component {
    ROV_COMPONENT(DebugVersionNumber)
  public:
    // Preference: the date of the last start that asked for the remote configuration.
    static constexpr const char* kCurrentDateKey = "current_date";
    static constexpr const char* kDateNotDefined = "not defined yet";
    // The registered first version: reading it back means nothing arrived from the backend.
    static constexpr const char* kNoRemoteVersion = "0.5.0";

    // The installed application's version, taken at start.
    std::string versionNumber;

    // Today on the device's calendar; empty = the local calendar. Tests set it.
    static inline std::function<date::year_month_day()> todaySource;

    // The start-up check: the offline branch on a device without a full sign-in, else the
    // remote configuration.
    void Start() override;
    // Fetches and activates the remote configuration, then TestVersion() on the main thread
    // (whatever the fetch's outcome).
    void FetchAndActivate();
    // Copies the remote switches into the connection state and judges the version.
    void TestVersion();

    // The values registered before fetching.
    static std::map<std::string, std::string> RemoteDefaults();
    // "current_date" for a day: the day at 00:00:00 in month/day/year form.
    static std::string DateText(date::year_month_day day);

  private:
    void OfflineCheck();
    void OnlineCheck();
    static date::year_month_day Today();
};

}  // namespace rov
