/*
 * Keeps a list of reminders in memory and mirrors it to a JSON file, then shows the ones whose
 * time has passed in a fading toast. The constructor settles the path, loads the file and shows
 * what is due, in that order. Later changes edit the list and write the whole file under one lock,
 * so the file follows the order of the edits. The toast is built outside that lock and animated by
 * a per-frame hook, so it belongs to the main thread.
 */
#include "platform/services/desktop_notifications.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/services/desktop_overlay.h"

namespace rov {

using nlohmann::json;
using Clock = std::chrono::system_clock;

std::string FormatUtc(Clock::time_point t) {
    std::time_t secs = Clock::to_time_t(t);
    std::tm tm{};
    gmtime_r(&secs, &tm);
    // Room for the worst case: six ints of up to 11 characters, six literal characters and the
    // terminator make 73.
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

// Checks the shape first, then the value by formatting the result again. An hour of 24 parses, but
// timegm turns it into 00 of the next day, so the texts differ and it is refused.
std::optional<Clock::time_point> ParseUtc(const std::string& text) {
    if (text.size() != 20) return std::nullopt;
    int y, mo, d, h, mi, s;
    char tail = 0;
    // The seventh conversion is the closing letter, so a count of 7 means every field was read.
    // sscanf also takes a space or sign inside a field, such as " 9" for "09"; the round trip
    // below rejects those.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 7 ||
        tail != 'Z')
        return std::nullopt;
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    std::time_t secs = timegm(&tm);
    if (secs == static_cast<std::time_t>(-1)) return std::nullopt;
    auto t = Clock::from_time_t(secs);
    // timegm normalises impossible dates (Feb 30); only a faithful round trip is a valid time.
    if (FormatUtc(t) != text) return std::nullopt;
    return t;
}

namespace {

using namespace desktop;

constexpr std::size_t kMaxFileBytes = 4 << 20;
// Seconds. With the default hold of 4 the toast is gone after 0.2 + 4 + 0.5 = 4.7.
constexpr float kFadeIn = 0.2f;
constexpr float kFadeOut = 0.5f;

// The keys must stay in step with FromJson, which refuses an entry lacking id, title, message or
// fireAtUtc.
json ToJson(const ScheduledNotification& s) {
    const auto& n = s.notification;
    return {{"id", s.id},
            {"title", n.title},
            {"message", n.message},
            {"fireAtUtc", FormatUtc(s.fireAt)},
            {"largeIcon", n.largeIcon},
            {"smallIcon", n.smallIcon},
            {"smallIconColor", n.smallIconColor}};
}

// The icon fields are optional: a missing or wrongly typed one keeps its default. None for a
// single entry makes Load reject the whole file.
std::optional<ScheduledNotification> FromJson(const json& j) {
    if (!j.is_object()) return std::nullopt;
    // Null covers both a missing key and a value that is not a string. The pointer leads into j,
    // so it is valid only while j lives.
    auto str = [&](const char* k) -> const json* {
        auto it = j.find(k);
        return it != j.end() && it->is_string() ? &*it : nullptr;
    };
    auto id = j.find("id");
    const json* title = str("title");
    const json* message = str("message");
    const json* at = str("fireAtUtc");
    if (id == j.end() || !id->is_number_integer() || !title || !message || !at) return std::nullopt;
    auto fireAt = ParseUtc(at->get<std::string>());
    if (!fireAt) return std::nullopt;
    ScheduledNotification s;
    s.id = id->get<int>();
    s.fireAt = *fireAt;
    s.notification.title = title->get<std::string>();
    s.notification.message = message->get<std::string>();
    if (const json* v = str("largeIcon")) s.notification.largeIcon = v->get<std::string>();
    if (const json* v = str("smallIcon")) s.notification.smallIcon = v->get<std::string>();
    if (auto c = j.find("smallIconColor"); c != j.end() && c->is_number_unsigned())
        s.notification.smallIconColor = c->get<std::uint32_t>();
    return s;
}

}  // namespace

// The mutex guards nextId and scheduled. Settings and path are set in the constructor and only
// read afterwards, so they are used without it.
struct DesktopLocalNotifications::State {
    DesktopNotificationSettings settings;
    std::string path;
    mutable std::mutex mutex;
    int nextId = 1;
    std::vector<ScheduledNotification> scheduled;

    // Main thread only.
    Ref<Canvas> canvas;
    Ref<GameObject> toast;

    Clock::time_point Now() const { return settings.clock ? settings.clock() : Clock::now(); }

    // The caller must hold the mutex; std::mutex is not recursive, so it cannot be locked again
    // here. A failed write is only logged: the change stays in memory and goes out with the next
    // save.
    void SaveLocked() {
        if (path.empty()) return;
        json list = json::array();
        for (const auto& s : scheduled) list.push_back(ToJson(s));
        std::string err;
        if (!files::WriteAtomic(path, json{{"version", 1}, {"nextId", nextId}, {"scheduled", list}}.dump(2),
                                &err))
            Log::Warning("notifications: cannot save the schedule to {}: {}", path, err);
    }

    // Reads into locals and installs them only when every entry is good, so a damaged file never
    // leaves half a schedule behind.
    void Load() {
        if (path.empty()) return;
        auto text = files::ReadText(path, kMaxFileBytes);
        if (!text) return;
        // With exceptions off, malformed text gives a discarded value that is not an object, so it
        // takes the same path as a wrong layout.
        json doc = json::parse(*text, nullptr, false);
        bool ok = doc.is_object() && doc.contains("scheduled") && doc["scheduled"].is_array();
        std::vector<ScheduledNotification> read;
        int next = 1;
        if (ok) {
            for (const auto& j : doc["scheduled"]) {
                auto s = FromJson(j);
                if (!s) {
                    ok = false;
                    break;
                }
                // Keeps new ids above every loaded one: ids 3 and 7 with a stored nextId of 5 give
                // 8, while a stored 12 stays 12.
                next = std::max(next, s->id + 1);
                read.push_back(std::move(*s));
            }
            if (auto n = doc.find("nextId"); n != doc.end() && n->is_number_integer())
                next = std::max(next, n->get<int>());
        }
        if (!ok) {
            // Moved away before anything is saved, as the next SaveLocked would otherwise replace
            // the damaged file.
            std::string aside = files::MoveAside(path);
            Log::Warning("notifications: schedule {} is damaged; moved to {}, starting with no reminders",
                         path, aside.empty() ? std::string("(could not move)") : aside);
            return;
        }
        std::lock_guard<std::mutex> lock(mutex);
        scheduled = std::move(read);
        nextId = next;
    }

    // Main thread only. One toast exists at a time: the previous one is removed first. The corner
    // text appears only when others is 0.
    void ShowToast(const ScheduledNotification& latest, int others, const char* corner = "Reminder") {
        Remove(toast.get());
        Canvas* c = EnsureCanvas(canvas, "ToastCanvas", kToastOrder);
        if (!c) return;
        Vector2 size{940, 156};
        RectTransform* root = ui::MakeRect(c->transform(), "NotificationToast", ui::kTop, {0, -36}, size);
        auto* group = root->gameObject()->AddComponent<CanvasGroup>();
        group->blocksRaycasts = false;  // the game stays playable under it
        // Starts invisible; the frame hook raises it from here.
        group->alpha = 0;
        toast = root->gameObject();
        Transform* t = root->transform();
        Card(t, "NotificationCard", ui::kCenter, {0, 0}, size, 30);
        Image* icon = ui::MakeImage(t, "NotificationIcon", style::kAccent, ui::kLeft, {30, 0}, {96, 96}, 48);
        std::string initial = Application::productName.empty() ? "!" : Application::productName.substr(0, 1);
        ui::MakeText(icon->transform(), "NotificationIconLetter", initial, 52, Color::white(),
                     TextAnchor::MiddleCenter, ui::kCenter, {0, 0}, {96, 96}, true);
        Text* title = ui::MakeText(t, "NotificationTitle", latest.notification.title, 34, style::kInk,
                                   TextAnchor::MiddleLeft, ui::kTopLeft, {150, -26}, {620, 48}, true);
        title->resizeTextForBestFit = true;
        title->resizeTextMaxSize = 34;
        Text* message = ui::MakeText(t, "NotificationMessage", latest.notification.message, 28, style::kMuted,
                                     TextAnchor::UpperLeft, ui::kTopLeft, {150, -78}, {760, 64});
        message->resizeTextForBestFit = true;
        message->resizeTextMinSize = 18;
        message->resizeTextMaxSize = 28;
        // Built with fmt rather than "+" + std::string: at -O3 GCC 12 inlines that into a memcpy it
        // wrongly flags under -Wrestrict (GCC bug 105329).
        ui::MakeText(t, "NotificationWhen",
                     others > 0 ? fmt::format("+{} more", others) : std::string(corner), 24, style::kMuted,
                     TextAnchor::MiddleRight, ui::kTopRight, {-30, -26}, {220, 48});

        // A negative setting counts as 0, so the fade-out follows the fade-in directly.
        float hold = std::max(0.0f, settings.toastSeconds);
        // Shared rather than captured by value: FrameHook::Update runs a copy of the callback, so
        // a plain counter would be advanced in the copy and lost each frame.
        auto elapsed = std::make_shared<float>(0.0f);
        Ref<CanvasGroup> g = group;
        Ref<GameObject> self = root->gameObject();
        root->gameObject()->AddComponent<FrameHook>()->onFrame = [elapsed, hold, g, self](float dt) {
            *elapsed += dt;
            float e = *elapsed;
            // With a hold of 4, 0.1 s gives 0.5, 2 s gives 1 and 4.45 s gives 1 - 0.25 / 0.5 =
            // 0.5. A late frame at 4.8 s gives -0.2, which the clamp turns into 0.
            float a = e < kFadeIn          ? e / kFadeIn
                      : e < kFadeIn + hold ? 1.0f
                                           : 1.0f - (e - kFadeIn - hold) / kFadeOut;
            if (g) g->alpha = std::clamp(a, 0.0f, 1.0f);
            if (e >= kFadeIn + hold + kFadeOut) Remove(self.get());
        };
    }
};

DesktopLocalNotifications::DesktopLocalNotifications(DesktopNotificationSettings settings)
    : state_(std::make_shared<State>()) {
    state_->settings = std::move(settings);
    std::string dir = state_->settings.dataDirectory.empty() ? Application::persistentDataPath
                                                             : state_->settings.dataDirectory;
    if (dir.empty())
        Log::Warning("notifications: no data folder; reminders are kept only while the game runs");
    else
        state_->path = files::Join(dir, state_->settings.fileName);
    // Needs the path set above, and must come before the due reminders are picked from the list.
    state_->Load();
    ShowDueReminders();
}

DesktopLocalNotifications::~DesktopLocalNotifications() = default;

// Bypasses the schedule, so nothing is stored or counted; false tells the caller that no engine
// was there to draw it.
bool DesktopLocalNotifications::ShowNotice(const std::string& title, const std::string& message) {
    if (!Engine::TryCurrent()) return false;
    ScheduledNotification n;
    n.notification.title = title;
    n.notification.message = message;
    state_->ShowToast(n, 0, "");
    return true;
}

std::string DesktopLocalNotifications::FilePath() const {
    return state_->path;
}

int DesktopLocalNotifications::ShowDueReminders() {
    if (!Engine::TryCurrent()) return 0;
    std::vector<ScheduledNotification> due;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        auto now = state_->Now();
        auto& all = state_->scheduled;
        // Future reminders move to the front and due ones to the back, each group keeping its
        // order. One due exactly now counts as due.
        auto split = std::stable_partition(all.begin(), all.end(),
                                           [&](const ScheduledNotification& s) { return s.fireAt > now; });
        due.assign(split, all.end());
        all.erase(split, all.end());
        // Saved before the toast is built, so a reminder taken out here is not read back at the
        // next start once the write succeeds.
        if (!due.empty()) state_->SaveLocked();
    }
    if (due.empty()) return 0;
    // On a tie the first one scheduled wins: due times 9:00, 10:00 and 10:00 show the first 10:00
    // entry with "+2 more".
    auto latest = std::max_element(due.begin(), due.end(),
                                   [](const auto& a, const auto& b) { return a.fireAt < b.fireAt; });
    Log::Info("notifications: {} reminder(s) came due while the game was closed", due.size());
    state_->ShowToast(*latest, static_cast<int>(due.size()) - 1);
    return static_cast<int>(due.size());
}

// Only records the reminder and starts no timer; it is shown by the first ShowDueReminders call
// that finds it due. A negative delay counts as 0.
int DesktopLocalNotifications::Schedule(const LocalNotification& notification) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    ScheduledNotification s;
    s.id = state_->nextId++;
    s.notification = notification;
    // Whole seconds: the file keeps no more, and a reload must give the same schedule.
    auto at = state_->Now() + std::max(std::chrono::seconds(0), notification.delay);
    // The cast drops the fraction, so a reminder may come due up to a second early: 12.7 s becomes
    // 12 s.
    s.fireAt = std::chrono::time_point_cast<std::chrono::seconds>(at);
    state_->scheduled.push_back(s);
    state_->SaveLocked();
    return s.id;
}

// nextId is left alone and saved with the empty list, so cancelled ids are not handed out again
// after a reload.
void DesktopLocalNotifications::CancelAll() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->scheduled.clear();
    state_->SaveLocked();
}

// Returns a copy made under the lock, so the caller can walk it while other calls change the
// schedule.
std::vector<ScheduledNotification> DesktopLocalNotifications::Scheduled() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->scheduled;
}

}  // namespace rov
