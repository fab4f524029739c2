#include "supply/Planning.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace supply {

std::optional<std::int32_t> lead_days(std::string_view text) {
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  // Leading zeros are digits too; a long run of them is still a small number.
  std::size_t const first = std::min(text.find_first_not_of('0'), text.size() - 1);
  std::string_view const digits = text.substr(first);
  std::int32_t days = 0;
  auto const [end, fault] = std::from_chars(digits.data(), digits.data() + digits.size(), days);
  if (fault != std::errc() || end != digits.data() + digits.size() || days > kMostLeadDays) return std::nullopt;
  return days;
}

RowPlan row_plan(RowFigures const& figures, std::int32_t lead_days, DateTime today) {
  if (!figures.has_medication || !figures.dose_chosen || !figures.stock_is_number) return {};
  DateTime const run_out = add_days(today, figures.days_of_supply);
  return {true, run_out, add_days(run_out, -lead_days)};
}

Coverage coverage(std::int32_t stock, Dose const& dose, std::int32_t days_passed, DateTime run_out, DateTime until) {
  // Days are counted in calendar days: the run-out date carries the time of the opening, a chosen
  // day is midnight.
  DateTime const last_day = to_date_time(calendar_day(run_out));
  DateTime const chosen_day = to_date_time(calendar_day(until));
  if (last_day >= chosen_day) return {true, 0};
  if (dose.quarters_per_day == 0) return {false, 0};
  // The days the stock must last beyond what it lasts now; days of supply grow by one for every
  // 4 / quarters_per_day tablets, so this many tablets come close, and the arithmetic of the
  // days of supply, with its rounding, decides the last few.
  std::int64_t const days_short = days_between(last_day, chosen_day);
  std::int64_t missing = std::max<std::int64_t>(0, days_short * dose.quarters_per_day / 4 - 1);
  auto const lasts = [&](std::int64_t added) {
    std::int64_t const total = std::int64_t{stock} + added;
    if (total > std::numeric_limits<std::int32_t>::max()) return true;
    std::int32_t const days_now = DaysOfSupply(stock, dose, days_passed);
    std::int32_t const days_then = DaysOfSupply(static_cast<std::int32_t>(total), dose, days_passed);
    return std::int64_t{days_then} - days_now >= days_short;
  };
  while (!lasts(missing)) ++missing;
  // The estimate may overshoot by a tablet where the rounding favours the stock.
  while (missing > 0 && lasts(missing - 1)) --missing;
  return {false, missing};
}

}  // namespace supply
