/*
 * Decides at start-up whether the installed version may go on, and shows a window only on refusal.
 * Start() picks one of two paths that share a stored date: the online path writes it, and the
 * offline path measures the grace from it. The online path is a chain of completions, settings
 * first, then the fetch, then TestVersion(), and each link holds a Ref that is tested before use.
 * Without a remote configuration service the rest of the chain is skipped and TestVersion() runs
 * at once.
 */
#include "online/debug_version_number.h"

#include <chrono>

#include "online/connection_manager.h"
#include "online/local_date_time.h"
#include "online/version_control_menu.h"
#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/services/services.h"

namespace rov {
namespace {

// A grace of one calendar day: Monday's start allows Tuesday (24 hours exactly), not Wednesday.
constexpr std::chrono::hours kOfflineGrace{24};

std::string RemoteString(const std::shared_ptr<RemoteConfig>& config, const char* key) {
    return config ? config->GetString(key) : std::string();
}

// A key the backend does not hold reads empty, which every reader takes as off.
void CopySwitches(ConnectionManager& c, const std::shared_ptr<RemoteConfig>& config) {
    c.useDaily = RemoteString(config, "useDaily");
    c.useReferral = RemoteString(config, "useReferral");
    c.useSite = RemoteString(config, "useSite");
    c.useAds = RemoteString(config, "useAds");
}

std::string Clipped(const std::string& s) {
    return s.size() > 64 ? s.substr(0, 64) + "..." : s;
}

}  // namespace

std::map<std::string, std::string> DebugVersionNumber::RemoteDefaults() {
    return {{"version_control_code", kNoRemoteVersion},
            {"useDaily", "no"},
            {"useReferral", "no"},
            {"useSite", "no"}};
}

// Storing midnight keeps the dates whole days apart: 5 March 2024 becomes "03/05/2024 00:00:00".
std::string DebugVersionNumber::DateText(date::year_month_day day) {
    return FormatInvariantDateTime(date::local_seconds(date::local_days(day)));
}

date::year_month_day DebugVersionNumber::Today() {
    if (todaySource) return todaySource();
    const LocalDateTime now = LocalDateTime::Now();
    return date::year_month_day{std::chrono::floor<date::days>(now.Local())};
}

void DebugVersionNumber::Start() {
    versionNumber = Application::version;
    if (!Application::isEditor && !ConnectionManager::FullySignedIn())
        OfflineCheck();
    else
        OnlineCheck();
}

// The date is written here only when none exists, so the first start without a sign-in begins the
// grace and later ones do not extend it.
void DebugVersionNumber::OfflineCheck() {
    const date::year_month_day today = Today();
    const std::string stored = Prefs::GetString(kCurrentDateKey, kDateNotDefined);
    if (stored == kDateNotDefined) {
        Prefs::SetString(kCurrentDateKey, DateText(today));
        return;
    }
    const auto last = ParseInvariantDateTime(stored);
    if (!last) {
        Log::Warning("version check: preference '{}' holds '{}', not a date; offline check skipped",
                     kCurrentDateKey, Clipped(stored));
        return;
    }
    const date::local_seconds todayStart{date::local_days(today)};
    // todayStart is a midnight, like the dates DateText() stores, so the hour of play does not
    // count.
    if (todayStart - *last > kOfflineGrace) {
        if (VersionControlMenu* window = VersionControlMenu::Find()) window->ShowConnectionWindow();
    }
}

void DebugVersionNumber::OnlineCheck() {
    // Written before the request goes out, so the grace counts from this start whether or not the
    // fetch succeeds.
    Prefs::SetString(kCurrentDateKey, DateText(Today()));
    const std::shared_ptr<RemoteConfig> config = Services::Get().remoteConfig;
    if (!config) {
        TestVersion();
        return;
    }
    config->SetDefaults(RemoteDefaults());
    RemoteConfigSettings settings;
    settings.minimumFetchInterval = std::chrono::milliseconds(0);
    settings.fetchTimeout = std::chrono::milliseconds(0);
    // The menu may be left before the backend answers; then there is nobody to continue.
    Ref<DebugVersionNumber> self(this);
    // The fetch waits for the settings call to complete, but its outcome is not looked at, so a
    // failure there still leads to the fetch.
    config->SetSettings(settings).ContinueOnMainThread([self](const Task<Unit>&) {
        if (DebugVersionNumber* check = self.get()) check->FetchAndActivate();
    });
}

void DebugVersionNumber::FetchAndActivate() {
    // Asked for afresh, as this runs in a later callback; without a service the version is still
    // judged.
    const std::shared_ptr<RemoteConfig> config = Services::Get().remoteConfig;
    if (!config) {
        TestVersion();
        return;
    }
    Ref<DebugVersionNumber> self(this);
    config->FetchAndActivate().ContinueOnMainThread([self](const Task<bool>& fetch) {
        if (!fetch.IsCompletedSuccessfully())
            Log::Info("version check: remote configuration not fetched ({}); the active values stay",
                      fetch.IsFaulted() ? fetch.Error() : std::string("cancelled"));
        if (DebugVersionNumber* check = self.get()) check->TestVersion();
    });
}

void DebugVersionNumber::TestVersion() {
    Log::Info("AM INTRAT");
    const std::shared_ptr<RemoteConfig> config = Services::Get().remoteConfig;
    if (ConnectionManager* connection = ConnectionManager::instance.get()) CopySwitches(*connection, config);
    const std::string a = RemoteString(config, "version_control_code");
    const std::string b = RemoteString(config, "version_control_code2");
    VersionControlMenu* window = VersionControlMenu::Find();
    // The unfetched default has to be tested first, or it would pass for a version mismatch and
    // ask for an update. Otherwise either remote value will do: with "1.3" and "1.2" configured,
    // an installed "1.2" opens no window and "1.1" opens the update window.
    if (a == kNoRemoteVersion) {
        if (window) window->ShowConnectionWindow();
    } else if (versionNumber != a && versionNumber != b) {
        if (window) window->ShowUpdateWindow();
    }
}

}  // namespace rov
