#pragma once
// Dates and times as the device shows them, and the two text forms the online code reads: the
// time service's custom pattern (letters such as yyyy-MM-dd'T'HH:mm:ss.ffffffzzz)
// and the month/day/year form the version check keeps in the preferences.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include <date/date.h>

namespace rov {

// 100 ns steps: fine enough for seven fractional digits and for adding frame times.
using DateTicks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;

// An instant together with the UTC offset of the device's zone at that instant.
struct LocalDateTime {
    date::sys_time<DateTicks> utc{};
    std::chrono::minutes offset{0};

    // The wall-clock reading: the instant moved by the offset.
    date::local_time<DateTicks> Local() const {
        return date::local_time<DateTicks>{(utc + offset).time_since_epoch()};
    }
    // The instant expressed in the device's zone (the TZ rules of the C library).
    static LocalDateTime InDeviceZone(date::sys_time<DateTicks> instant);
    static LocalDateTime Now();
    // Later by `seconds`; the offset is looked up again, as a wall clock would after a zone change.
    LocalDateTime AddSeconds(double seconds) const;

    bool operator==(const LocalDateTime&) const = default;
};

// The UTC offset of the device's zone at an instant.
std::chrono::minutes DeviceUtcOffset(date::sys_seconds instant);
// The instant a wall-clock reading of the device's zone stands for.
date::sys_time<DateTicks> DeviceLocalToUtc(date::local_time<DateTicks> wall);

// A reading taken from text: the wall clock, and the UTC offset when the text carried one.
struct ParsedDateTime {
    date::local_time<DateTicks> wall{};
    std::optional<std::chrono::minutes> offset;
};

// Whether `pattern` is one the parser below understands; `error` says why not. Supported:
// yyyy, M, MM, d, dd, H, HH, m, mm, s, ss, f..fffffff, F..FFFFFFF, z, zz, zzz, K, quoted
// literals ('..' or ".."), backslash escapes and any other non-letter character as itself.
// The pattern must hold a year, a month and a day.
bool CheckDateTimePattern(const std::string& pattern, std::string* error = nullptr);

// Exact parse: the whole text must match the pattern, every field in range.
std::optional<ParsedDateTime> ParseExactDateTime(const std::string& text, const std::string& pattern);

// The invariant general form, month/day/year hours:minutes:seconds ("12/17/2026 00:00:00").
std::string FormatInvariantDateTime(date::local_seconds wall);
// Reads that form back, also without the seconds or without the time of day, with one- or
// two-digit month, day and hour and blanks around it, as a lenient reader of it would.
std::optional<date::local_seconds> ParseInvariantDateTime(const std::string& text);

}  // namespace rov
