#include "supply/IntakeDays.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace supply {
namespace {

std::int32_t clamp_to_int32(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

std::int64_t day_number(DateTime when) { return std::chrono::sys_days(calendar_day(when)).time_since_epoch().count(); }

std::int64_t intake_days_before(DateTime next_intake, std::int32_t cycle_days, DateTime until) {
  std::int64_t const days_ahead = day_number(until) - day_number(next_intake);
  if (days_ahead <= 0 || cycle_days <= 0) return 0;
  return (days_ahead + cycle_days - 1) / cycle_days;
}

IntakeCarry carry_intake_days(DateTime next_intake, std::int32_t cycle_days, DateTime today) {
  std::int64_t const taken = intake_days_before(next_intake, cycle_days, today);
  DateTime const start = to_date_time(calendar_day(next_intake));
  return {clamp_to_int32(taken), add_days(start, clamp_to_int32(taken * cycle_days))};
}

std::int32_t intake_days_of_supply(std::int32_t stock, DateTime next_intake, std::int32_t cycle_days, DateTime today) {
  return clamp_to_int32(day_number(next_intake) + std::int64_t{cycle_days} * stock - day_number(today));
}

}  // namespace supply
