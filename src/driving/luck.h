#pragma once
// The day's luck of the five driver characters and the upgrade-step adjustment it gives.
#include <array>

namespace rov {

namespace luck {

inline constexpr int kCharacters = 5;
using Table = std::array<int, kCharacters>;

// Steps added for a lucky driver (luck 50 or more): 1 to 3.
int Bonus(int luck);
// Steps taken away from an unlucky driver (luck 49 or less): 1 to 3.
int Penalty(int luck);

// Day of the year, 1 for 1 January; 0 for a date that does not exist.
int DayOfYear(int year, int month, int day);
// Today's day of the year by the device's local clock.
int LocalDayOfYear();
// The five luck values (0..100) for a day: our own generator seeded with the day, so every
// machine and compiler draws the same set on the same date.
Table Draw(int dayOfYear);

}  // namespace luck
}  // namespace rov
