/*
 * Builds the clock reply from one instant. The instant is moved back five hours and split into a
 * calendar day and a time of day for the text fields, while the file time is counted from the
 * unshifted instant and so stays in UTC.
 */
#include "clock.h"

#include <array>

#include <fmt/format.h>

namespace rov::cloud {

Json TimeReply(std::chrono::system_clock::time_point now) {
    using namespace std::chrono;
    // The zone has no daylight saving: a fixed offset.
    const auto local = time_point_cast<microseconds>(now) - hours(5);
    // Rounds down, before 1970 too, so the time of day is not negative: 03:00 UTC becomes 22:00 of
    // the previous day.
    const auto day = floor<days>(local);
    const year_month_day ymd{day};
    const hh_mm_ss<microseconds> tod{local - day};
    const auto text =
        fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:06}-05:00", static_cast<int>(ymd.year()),
                    static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), tod.hours().count(),
                    tod.minutes().count(), tod.seconds().count(), tod.subseconds().count());
    static constexpr std::array<const char*, 7> kDays{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                      "Thursday", "Friday", "Saturday"};
    // c_encoding() counts from Sunday as 0, the order of kDays.
    const weekday wd{day};
    const auto jan1 = sys_days{ymd.year() / January / 1};
    // Plus one because 1 January is day 1: 17 December 2026 is 350 days later and gives 351.
    const auto ordinal = (day - jan1).count() + 1;
    // 100-nanosecond ticks since 1601-01-01 UTC.
    const auto fileTime =
        static_cast<double>(duration_cast<microseconds>(now.time_since_epoch()).count()) * 10.0 +
        116444736000000000.0;
    return Json{{"currentDateTime", text},
                {"datetime", text},
                {"utcOffset", "-05:00"},
                {"dayOfTheWeek", kDays[wd.c_encoding()]},
                {"timeZoneName", "UTC-05:00"},
                {"currentFileTime", fileTime},
                {"ordinalDate", fmt::format("{:04}-{:03}", static_cast<int>(ymd.year()), ordinal)},
                {"serviceResponse", ""}};
}

}  // namespace rov::cloud
