/*
 * Checks that scheduled reminders are kept in a file, shown as a toast once due and then removed.
 * Time comes from two sources: a fake clock decides which reminders are due, while engine frames
 * decide how long the toast stays up. Creating the service again on the same folder stands for a
 * restart, since the constructor loads the file and shows what is due. The last test covers the
 * UTC text format used for times.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "platform/services/desktop_notifications.h"
#include "platform/services_desktop/fixture.h"

using namespace rov;
using namespace std::chrono_literals;
using rov::test::DesktopScreen;
using Clock = std::chrono::system_clock;

namespace {

// A fixed start lets the tests compare fire times exactly.
const Clock::time_point kStart = *ParseUtc("2024-03-10T08:00:00Z");

struct NotesScreen : DesktopScreen {
    // The clock below reads this field on each call, so moving it also moves time for services
    // that already exist.
    Clock::time_point now = kStart;

    // The service as the game gets it at a start happening `now`.
    std::unique_ptr<DesktopLocalNotifications> Start() {
        // All services from one screen share its folder, so a second call finds what the first one
        // stored. The clock captures the screen, which must outlive the service.
        DesktopNotificationSettings s;
        s.dataDirectory = dir;
        s.toastSeconds = 3;
        s.clock = [this] { return now; };
        return std::make_unique<DesktopLocalNotifications>(s);
    }
};

LocalNotification Note(std::string title, std::chrono::seconds delay) {
    LocalNotification n;
    n.title = std::move(title);
    n.message = "Come back for your reward";
    n.delay = delay;
    n.largeIcon = "app_icon";
    n.smallIcon = "message";
    n.smallIconColor = 0xFF00FF00u;
    return n;
}

TEST(DesktopNotifications, TheScheduleSurvivesARestart) {
    NotesScreen s;
    {
        // The block destroys the first service, so what the second one lists must come from the
        // file.
        auto n = s.Start();
        EXPECT_EQ(n->Schedule(Note("Day 2", 24h)), 1);
        EXPECT_EQ(n->Schedule(Note("Day 1", 48h)), 2);
    }
    // An hour passes before the restart, yet the fire times below still count from kStart. The
    // stored value is a point in time and not a delay that starts again on loading.
    s.now += 1h;
    auto n = s.Start();
    auto all = n->Scheduled();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].id, 1);
    EXPECT_EQ(all[0].notification.title, "Day 2");
    EXPECT_EQ(all[0].notification.message, "Come back for your reward");
    EXPECT_EQ(all[0].notification.smallIcon, "message");
    EXPECT_EQ(all[0].notification.smallIconColor, 0xFF00FF00u);
    EXPECT_EQ(all[0].fireAt, kStart + 24h);
    EXPECT_EQ(all[1].fireAt, kStart + 48h);
    EXPECT_EQ(DesktopScreen::Find("NotificationToast"), nullptr);
    // Ids keep counting after a restart and a cancel.
    n->CancelAll();
    // The id is 3 although the schedule is empty, so the counter is kept apart from the entries
    // and cancelled ids are not used again.
    EXPECT_EQ(n->Schedule(Note("Later", 1h)), 3);
    n->CancelAll();
    EXPECT_TRUE(s.Start()->Scheduled().empty());
}

TEST(DesktopNotifications, DueRemindersAreShownAsAToastAndLeaveTheSchedule) {
    NotesScreen s;
    {
        auto n = s.Start();
        n->Schedule(Note("Day 2", 24h));
        n->Schedule(Note("Day 3", 48h));
        n->Schedule(Note("Day 4", 72h));
    }
    // At 50 h the reminders for 24 h and 48 h are due and the one for 72 h is not. The toast names
    // the later of the two, counts the other as "+1 more", and both leave the schedule.
    s.now += 50h;
    auto n = s.Start();
    ASSERT_NE(DesktopScreen::Find("NotificationToast"), nullptr);
    EXPECT_EQ(DesktopScreen::TextOf("NotificationTitle"), "Day 3");  // the latest of those due
    EXPECT_EQ(DesktopScreen::TextOf("NotificationMessage"), "Come back for your reward");
    EXPECT_EQ(DesktopScreen::TextOf("NotificationWhen"), "+1 more");
    ASSERT_EQ(n->Scheduled().size(), 1u);
    EXPECT_EQ(n->Scheduled()[0].notification.title, "Day 4");

    // Fades out on its own, also while the game is paused.
    Time::timeScale = 0;
    // The toast lasts 3 s, so it is still up after 2 s and gone after 4 s.
    s.Run(2.0);
    EXPECT_NE(DesktopScreen::Find("NotificationToast"), nullptr);
    s.Run(2.0);
    EXPECT_EQ(DesktopScreen::Find("NotificationToast"), nullptr);

    // Removed from the file too: the next start shows nothing.
    auto again = s.Start();
    EXPECT_EQ(again->Scheduled().size(), 1u);
    EXPECT_EQ(DesktopScreen::Find("NotificationToast"), nullptr);
}

TEST(DesktopNotifications, WithoutAnEngineDueRemindersWaitForOne) {
    std::string dir;
    {
        NotesScreen s;
        s.Start()->Schedule(Note("Day 2", 1h));
        dir = s.dir + "-kept";
        // The screen deletes its own folder when it goes away, so the schedule is copied out
        // first. Schedule has already written the file by then.
        std::filesystem::copy(s.dir, dir);
    }
    DesktopNotificationSettings settings;
    settings.dataDirectory = dir;
    settings.clock = [] { return kStart + 2h; };
    // The clock is an hour past the due time, but there is no screen to draw on. The reminder must
    // stay in the schedule instead of being dropped unseen.
    DesktopLocalNotifications n(settings);  // no engine runs
    EXPECT_EQ(n.ShowDueReminders(), 0);
    EXPECT_EQ(n.Scheduled().size(), 1u);
    {
        DesktopScreen screen;
        // The same service object succeeds as soon as an engine exists: it reports one reminder
        // shown and removes it.
        EXPECT_EQ(n.ShowDueReminders(), 1);
        EXPECT_EQ(DesktopScreen::TextOf("NotificationTitle"), "Day 2");
        EXPECT_TRUE(n.Scheduled().empty());
    }
    std::filesystem::remove_all(dir);
}

TEST(DesktopNotifications, ADamagedScheduleIsMovedAsideAndStartsEmpty) {
    // In order: text that is not JSON, a list that is a number, a date that does not exist (30
    // February), an entry without a title, and an id given as a string. The last three are valid
    // JSON, so parsing alone would not catch them.
    const char* damaged[] = {
        "not json at all",
        R"({"scheduled": 5})",
        R"({"version":1,"scheduled":[{"id":1,"title":"a","message":"b","fireAtUtc":"2024-02-30T00:00:00Z"}]})",
        R"({"version":1,"scheduled":[{"id":1,"message":"b","fireAtUtc":"2024-02-01T00:00:00Z"}]})",
        R"({"version":1,"scheduled":[{"id":"1","title":"a","message":"b","fireAtUtc":"2024-02-01T00:00:00Z"}]})",
    };
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        NotesScreen s;
        std::string path = s.Path("notifications.json");
        // Must be written before Start, because the constructor reads the file.
        ASSERT_TRUE(files::WriteAtomic(path, std::string(text)));
        LogCapture log;
        auto n = s.Start();
        EXPECT_TRUE(n->Scheduled().empty());
        EXPECT_EQ(log.Count("damaged"), 1);
        // The damaged text is kept unchanged beside the schedule, so it can still be looked at.
        EXPECT_EQ(files::ReadText(path + ".corrupt"), text);
        // The new schedule is written over a clean file.
        n->Schedule(Note("Day 2", 24h));
        EXPECT_EQ(s.Start()->Scheduled().size(), 1u);
    }
}

TEST(DesktopNotifications, UtcTimesRoundTripAndRefuseNonsense) {
    EXPECT_EQ(FormatUtc(kStart), "2024-03-10T08:00:00Z");
    // 2024 is a leap year, so 29 February is a real day and its last second comes right before 1
    // March.
    EXPECT_EQ(ParseUtc("2024-02-29T23:59:59Z"), ParseUtc("2024-03-01T00:00:00Z").value() - 1s);
    // Besides the empty text these have a space for the T, no Z, a leap day in 2023, month 13,
    // hour 24, and an offset in place of the Z.
    for (const char* bad : {"", "2024-03-10 08:00:00Z", "2024-03-10T08:00:00", "2023-02-29T00:00:00Z",
                            "2024-13-01T00:00:00Z", "2024-03-10T24:00:00Z", "2024-03-10T08:00:00+01"}) {
        EXPECT_FALSE(ParseUtc(bad).has_value()) << bad;
    }
}

}  // namespace
