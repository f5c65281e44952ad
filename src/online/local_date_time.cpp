/*
 * Converts between instants, the device's wall clock and date text without consulting a locale.
 * Tokenize() turns a pattern into tokens, and ParseExactDateTime() walks tokens and text together,
 * moving one position forward until both are used up. ParseInvariantDateTime() tries a short list
 * of such patterns on tidied text and reads back what FormatInvariantDateTime() writes. The
 * time-zone functions rest on DeviceUtcOffset(), which is asked per instant because daylight
 * saving changes the offset. Text that does not fit gives an empty result.
 */
#include "online/local_date_time.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

namespace rov {
namespace {

using std::chrono::floor;
using std::chrono::minutes;

enum class Field {
    Literal,
    Year,
    Month,
    Day,
    Hour,
    Minute,
    Second,
    Fraction,
    FractionOptional,
    Offset,
    OffsetOrZ
};

struct Token {
    Field field = Field::Literal;
    int width = 0;
    std::string literal;
};

const char* FieldName(Field f) {
    switch (f) {
        case Field::Year:
            return "year";
        case Field::Month:
            return "month";
        case Field::Day:
            return "day";
        case Field::Hour:
            return "hour";
        case Field::Minute:
            return "minute";
        case Field::Second:
            return "second";
        case Field::Fraction:
        case Field::FractionOptional:
            return "fraction";
        case Field::Offset:
        case Field::OffsetOrZ:
            return "offset";
        case Field::Literal:
            break;
    }
    return "literal";
}

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Makes one pass over the pattern; on failure it returns false with a message in error, and out
// may hold a partial list. Success guarantees a year, a month and a day, each exactly once, which
// lets the parser build a date without checking that they were read.
bool Tokenize(const std::string& p, std::vector<Token>& out, std::string& error) {
    out.clear();
    // Neighbouring literals are joined, so a quoted word and the blanks around it become one token
    // to compare.
    auto literal = [&](std::string s) {
        if (!out.empty() && out.back().field == Field::Literal)
            out.back().literal += s;
        else
            out.push_back(Token{Field::Literal, 0, std::move(s)});
    };
    for (size_t i = 0; i < p.size();) {
        const char c = p[i];
        if (c == '\'' || c == '"') {
            std::string text;
            size_t j = i + 1;
            for (; j < p.size() && p[j] != c; ++j) {
                // Inside quotes a backslash takes the next character as it is, even the closing
                // quote.
                if (p[j] == '\\' && j + 1 < p.size()) ++j;
                text += p[j];
            }
            if (j >= p.size()) {
                error = "unterminated quote at position " + std::to_string(i);
                return false;
            }
            literal(text);
            i = j + 1;
            continue;
        }
        if (c == '\\') {
            if (i + 1 >= p.size()) {
                error = "a backslash ends the pattern";
                return false;
            }
            literal(std::string(1, p[i + 1]));
            i += 2;
            continue;
        }
        if (c == '%' && i + 1 < p.size() && IsLetter(p[i + 1])) {
            ++i;  // marks a single-letter field; the letter follows
            continue;
        }
        if (!IsLetter(c)) {
            literal(std::string(1, c));
            ++i;
            continue;
        }
        size_t n = 1;
        while (i + n < p.size() && p[i + n] == c) ++n;
        const int w = static_cast<int>(n);
        Token t;
        t.width = w;
        bool ok = false;
        switch (c) {
            case 'y':
                t.field = Field::Year;
                ok = w == 4;
                break;
            case 'M':
                t.field = Field::Month;
                ok = w <= 2;
                break;
            case 'd':
                t.field = Field::Day;
                ok = w <= 2;
                break;
            case 'H':
                t.field = Field::Hour;
                ok = w <= 2;
                break;
            case 'm':
                t.field = Field::Minute;
                ok = w <= 2;
                break;
            case 's':
                t.field = Field::Second;
                ok = w <= 2;
                break;
            case 'f':
                t.field = Field::Fraction;
                ok = w <= 7;
                break;
            case 'F':
                t.field = Field::FractionOptional;
                ok = w <= 7;
                break;
            case 'z':
                t.field = Field::Offset;
                ok = w <= 3;
                break;
            case 'K':
                t.field = Field::OffsetOrZ;
                ok = w == 1;
                break;
            default:
                break;
        }
        // Unknown letters end here too, so a plain T between date and time has to be quoted or
        // escaped.
        if (!ok) {
            error = "'" + p.substr(i, n) + "' at position " + std::to_string(i) + " is not supported";
            return false;
        }
        // Fields that fill the same result clash even when spelled differently: 'f' with 'F' for
        // the fraction, 'z' with 'K' for the offset.
        for (const Token& seen : out) {
            const bool sameFraction =
                (seen.field == Field::Fraction || seen.field == Field::FractionOptional) &&
                (t.field == Field::Fraction || t.field == Field::FractionOptional);
            const bool sameOffset = (seen.field == Field::Offset || seen.field == Field::OffsetOrZ) &&
                                    (t.field == Field::Offset || t.field == Field::OffsetOrZ);
            if (seen.field == t.field || sameFraction || sameOffset) {
                error = std::string("the ") + FieldName(t.field) + " appears twice";
                return false;
            }
        }
        out.push_back(t);
        i += n;
    }
    for (Field need : {Field::Year, Field::Month, Field::Day}) {
        bool found = false;
        for (const Token& t : out) found = found || t.field == need;
        if (!found) {
            error = std::string("the pattern has no ") + FieldName(need);
            return false;
        }
    }
    return true;
}

// Reads between `least` and `most` digits (as many as there are, up to `most`).
bool Digits(const std::string& s, size_t& pos, int least, int most, long long& value, int* count = nullptr) {
    int n = 0;
    long long v = 0;
    while (n < most && pos + static_cast<size_t>(n) < s.size() && IsDigit(s[pos + static_cast<size_t>(n)])) {
        v = v * 10 + (s[pos + static_cast<size_t>(n)] - '0');
        ++n;
    }
    // Too few digits leave pos and value untouched. A one-letter month is read with least 1 and
    // most 2, so "M" takes both digits of "12".
    if (n < least) return false;
    pos += static_cast<size_t>(n);
    value = v;
    if (count) *count = n;
    return true;
}

// Sign, hours and (for the long forms) minutes; `colonMinutes` forces "+hh:mm".
bool ReadOffset(const std::string& s, size_t& pos, int width, minutes& out) {
    if (pos >= s.size() || (s[pos] != '+' && s[pos] != '-')) return false;
    const bool negative = s[pos] == '-';
    ++pos;
    long long h = 0, m = 0;
    if (!Digits(s, pos, width == 1 ? 1 : 2, 2, h)) return false;
    if (width == 3) {
        if (pos >= s.size() || s[pos] != ':') return false;
        ++pos;
        if (!Digits(s, pos, 2, 2, m)) return false;
    }
    // The bound is 14 hours either way: "+14:00" is 840 minutes and passes, "+14:30" is 870 and
    // fails.
    if (h > 14 || m > 59 || h * 60 + m > 14 * 60) return false;
    // The sign covers hours and minutes together, so "-05:30" is -330.
    out = minutes((negative ? -1 : 1) * (h * 60 + m));
    return true;
}

std::string Trimmed(const std::string& text) {
    // Inner runs of blanks count as one; the ends are dropped.
    std::string out;
    bool blank = false;
    for (char c : text) {
        if (c == ' ' || c == '\t') {
            // Blanks are only remembered here and written before the next visible character, which
            // drops both ends: " 3/5/2024   7:08 " becomes "3/5/2024 7:08".
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

}  // namespace

// The minutes to add to UTC to get the device's local time at that instant, positive to the east;
// 0 if the system cannot convert it.
std::chrono::minutes DeviceUtcOffset(date::sys_seconds instant) {
    const std::time_t t = static_cast<std::time_t>(instant.time_since_epoch().count());
    std::tm local{};
    if (!localtime_r(&t, &local)) return minutes(0);
    return minutes(local.tm_gmtoff / 60);
}

date::sys_time<DateTicks> DeviceLocalToUtc(date::local_time<DateTicks> wall) {
    // The offset is a property of the instant, so look it up twice: once near the guess, once at
    // the corrected instant (which settles readings close to a daylight-saving switch).
    const date::sys_time<DateTicks> guess{wall.time_since_epoch()};
    const minutes first = DeviceUtcOffset(floor<std::chrono::seconds>(guess));
    // Take a zone that goes from +60 to +120 minutes at 01:00 UTC. For a wall time of 01:30, the
    // guess of 01:30 UTC gives 120, which is too much; the corrected 23:30 UTC of the day before
    // gives 60, and the result is 00:30 UTC, as it should be.
    const minutes second = DeviceUtcOffset(floor<std::chrono::seconds>(guess - first));
    return guess - second;
}

// The offset is stored beside the instant, so a value keeps the one that held at its own moment.
LocalDateTime LocalDateTime::InDeviceZone(date::sys_time<DateTicks> instant) {
    return LocalDateTime{instant, DeviceUtcOffset(floor<std::chrono::seconds>(instant))};
}

LocalDateTime LocalDateTime::Now() {
    return InDeviceZone(floor<DateTicks>(std::chrono::system_clock::now()));
}

LocalDateTime LocalDateTime::AddSeconds(double seconds) const {
    if (!std::isfinite(seconds)) return *this;
    // Ticks are 100 ns, so 1.5 seconds is 15,000,000. The step is added to the instant and the
    // offset looked up again, so elapsed time stays right across a daylight-saving switch.
    const auto step = DateTicks(static_cast<std::int64_t>(std::llround(seconds * 1e7)));
    return InDeviceZone(utc + step);
}

// error may be null, and it is written only on failure.
bool CheckDateTimePattern(const std::string& pattern, std::string* error) {
    std::vector<Token> tokens;
    std::string why;
    const bool ok = Tokenize(pattern, tokens, why);
    if (!ok && error) *error = why;
    return ok;
}

std::optional<ParsedDateTime> ParseExactDateTime(const std::string& text, const std::string& pattern) {
    std::vector<Token> tokens;
    std::string why;
    if (!Tokenize(pattern, tokens, why)) return std::nullopt;
    long long year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ticks = 0;
    std::optional<minutes> offset;
    size_t pos = 0;
    for (const Token& t : tokens) {
        bool ok = true;
        switch (t.field) {
            case Field::Literal:
                // pos never exceeds text.size(), because the readers check the bound before moving
                // on; compare() would throw beyond it.
                ok = text.compare(pos, t.literal.size(), t.literal) == 0;
                if (ok) pos += t.literal.size();
                break;
            case Field::Year:
                ok = Digits(text, pos, 4, 4, year);
                break;
            case Field::Month:
                ok = Digits(text, pos, t.width, 2, month);
                break;
            case Field::Day:
                ok = Digits(text, pos, t.width, 2, day);
                break;
            case Field::Hour:
                ok = Digits(text, pos, t.width, 2, hour);
                break;
            case Field::Minute:
                ok = Digits(text, pos, t.width, 2, minute);
                break;
            case Field::Second:
                ok = Digits(text, pos, t.width, 2, second);
                break;
            case Field::Fraction:
            case Field::FractionOptional: {
                int n = 0;
                long long v = 0;
                // 'f' wants exactly its width in digits, 'F' takes anything from none up to it.
                ok = Digits(text, pos, t.field == Field::Fraction ? t.width : 0, t.width, v, &n);
                // Pads to seven digits to get 100 ns ticks: "25" becomes 2,500,000, a quarter of a
                // second.
                for (int k = n; ok && k < 7; ++k) v *= 10;
                ticks = v;
                break;
            }
            case Field::Offset: {
                minutes m{0};
                ok = ReadOffset(text, pos, t.width, m);
                if (ok) offset = m;
                break;
            }
            // Text with neither 'Z' nor a sign here is accepted too and leaves the offset empty,
            // which is not the same as an offset of zero.
            case Field::OffsetOrZ:
                if (pos < text.size() && text[pos] == 'Z') {
                    ++pos;
                    offset = minutes(0);
                } else if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
                    minutes m{0};
                    ok = ReadOffset(text, pos, 3, m);
                    if (ok) offset = m;
                }
                break;
        }
        if (!ok) return std::nullopt;
    }
    // Leftover text refuses the whole reading, so "3/5/2024 7:08" does not pass as "M/d/yyyy".
    if (pos != text.size()) return std::nullopt;
    // An hour of 24 and a leap second's 60 are refused, not carried over.
    if (year < 1 || hour > 23 || minute > 59 || second > 59) return std::nullopt;
    const date::year_month_day ymd{date::year(static_cast<int>(year)),
                                   date::month(static_cast<unsigned>(month)),
                                   date::day(static_cast<unsigned>(day))};
    // Refuses days the calendar lacks, such as 30 February, and a month or day of 0.
    if (!ymd.ok()) return std::nullopt;
    ParsedDateTime out;
    out.wall = date::local_days(ymd) + std::chrono::hours(hour) + minutes(minute) +
               std::chrono::seconds(second) + DateTicks(ticks);
    // The offset is only reported: wall stays the time as written, not shifted to UTC.
    out.offset = offset;
    return out;
}

std::string FormatInvariantDateTime(date::local_seconds wall) {
    // Rounding down, not towards zero, keeps the time of day from going negative before 1970.
    const auto dayStart = floor<date::days>(wall);
    const date::year_month_day ymd{dayStart};
    const date::hh_mm_ss<std::chrono::seconds> tod{wall - dayStart};
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%02u/%02u/%04d %02d:%02d:%02d", static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()), static_cast<int>(ymd.year()),
                  static_cast<int>(tod.hours().count()), static_cast<int>(tod.minutes().count()),
                  static_cast<int>(tod.seconds().count()));
    return buffer;
}

std::optional<date::local_seconds> ParseInvariantDateTime(const std::string& text) {
    if (text.size() > 64) return std::nullopt;
    const std::string t = Trimmed(text);
    // Each pattern must use up the whole text, so at most one fits. One-letter fields take one or
    // two digits, so both "03/05/2024 07:08:09" and "3/5/2024 7:08:09" match the first.
    for (const char* pattern : {"M/d/yyyy H:mm:ss", "M/d/yyyy H:mm", "M/d/yyyy"}) {
        if (auto parsed = ParseExactDateTime(t, pattern)) return floor<std::chrono::seconds>(parsed->wall);
    }
    return std::nullopt;
}

}  // namespace rov
