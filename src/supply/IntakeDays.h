#pragma once

#include <cstdint>

#include "supply/DateTime.h"

// Doses taken on intake days: one whole tablet on each, a cycle of days apart ("1 alle 2 Tage",
// "1 wöchentl."). Days are calendar days: the time of day of a date-time counts for nothing.
namespace supply {

// The calendar day of a date-time as a count of days, for arithmetic on days.
std::int64_t day_number(DateTime when);

// What the days up to today took of a stock on intake days.
struct IntakeCarry {
  std::int32_t tablets_taken = 0;
  DateTime next_intake = kZeroDate;  // the first intake day today or later, midnight
};

// The intake days from `next_intake` up to the day before `today`, each taking one tablet, and
// the next intake day after them. A next intake day today or later takes nothing and stays.
IntakeCarry carry_intake_days(DateTime next_intake, std::int32_t cycle_days, DateTime today);

// Days from `today` to the first intake day without a tablet, `stock` tablets from
// `next_intake` on: next intake day + cycle × stock − today, clamped to the signed 32-bit range.
std::int32_t intake_days_of_supply(std::int32_t stock, DateTime next_intake, std::int32_t cycle_days, DateTime today);

// The intake days from `next_intake` up to the day before `until`: the tablets needed to reach it.
std::int64_t intake_days_before(DateTime next_intake, std::int32_t cycle_days, DateTime until);

}  // namespace supply
