/*
 * Converts a 0 to 100 luck value into whole upgrade steps, and a calendar day into the seed for
 * that day's luck values.
 */
#include "driving/luck.h"

#include <ctime>

#include "platform/core/math.h"
#include "platform/core/random.h"

namespace rov::luck {

// Single precision on purpose: 100 x 0.03f lands a hair above 3, so luck 100 gives 3 steps.
int Bonus(int luck) {
    const float product = static_cast<float>(Mathf::Clamp(luck, 0, 100)) * 0.03f;
    return static_cast<int>(product);
}

// Mirrors Bonus: luck 49 gives 51 x 0.03 = 1.53, cut to 1, and luck 0 gives 3.
int Penalty(int luck) {
    const float product = static_cast<float>(100 - Mathf::Clamp(luck, 0, 100)) * 0.03f;
    return static_cast<int>(product);
}

int DayOfYear(int year, int month, int day) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1) return 0;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    auto length = [&](int m) { return kDays[m - 1] + (m == 2 && leap ? 1 : 0); };
    if (day > length(month)) return 0;
    // 1 March is 1 + 31 + 29 = 61 in a leap year, otherwise 60.
    int n = day;
    for (int m = 1; m < month; ++m) n += length(m);
    return n;
}

int LocalDayOfYear() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local)) return 1;
    return local.tm_yday + 1;
}

Table Draw(int dayOfYear) {
    Pcg32 random(static_cast<uint64_t>(dayOfYear));
    Table t{};
    // The upper bound is exclusive. Values come from one sequence, so the draw order decides who
    // gets which.
    for (int& v : t) v = random.Range(0, 101);
    return t;
}

}  // namespace rov::luck
