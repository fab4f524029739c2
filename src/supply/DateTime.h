#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace supply {

// A date and time as days since 30 December 1899, midnight, with the time of day as fraction.
using DateTime = double;

inline constexpr DateTime kZeroDate = 0.0;

// Midnight at the start of the given calendar day.
DateTime to_date_time(std::chrono::year_month_day day);

// The calendar day that holds the date-time.
std::chrono::year_month_day calendar_day(DateTime when);

// The current local date and time of day.
DateTime local_now();

// "dd.mm.yyyy"; days outside the years 1 to 9999 are shown as the nearest end of that range.
std::string format_date(DateTime when);

// "dd.mm.yyyy hh:mm:ss", the time of day to the second.
std::string format_date_time(DateTime when);

// Reads "d.m.yyyy": one- or two-digit day and month, a four-digit year, then only blanks, tabs
// and line ends. Empty when the text is no such date or names no calendar day.
std::optional<DateTime> parse_date(std::string_view text);

// The date-time `day_count` whole days later (earlier when negative).
DateTime add_days(DateTime when, std::int32_t day_count);

// Whole days between two date-times, never negative: |a - b| plus half a millisecond, truncated;
// beyond the signed 32-bit range it is clamped to that range's end.
std::int32_t days_between(DateTime a, DateTime b);

}  // namespace supply
