#include "supply/Planning.h"

#include <algorithm>
#include <charconv>
#include <chrono>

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

RowPlan row_plan(RowFigures const& figures, std::optional<std::int32_t> lead_days) {
  if (!figures.has_medication || !figures.dose_chosen || !figures.stock_is_number) return {};
  RowPlan plan{true, figures.run_out, std::nullopt};
  if (lead_days) plan.order_by = add_days(figures.run_out, -*lead_days);
  return plan;
}

Coverage coverage(std::int32_t stock, Dose const& dose, std::int32_t begun, DateTime today, DateTime until) {
  // Days are counted in calendar days: the run-out date carries the time of the opening, a chosen
  // day is midnight. Counted from today's calendar day, so no clamped date enters the count.
  std::int64_t const days_wanted =
      (std::chrono::sys_days(calendar_day(until)) - std::chrono::sys_days(calendar_day(today))).count();
  if (DaysOfSupply(stock, dose, 0, begun) >= days_wanted) return {true, 0};
  if (dose.quarters_per_day == 0) return {false, 0};
  return {false, std::max<std::int64_t>(0, stock_lasting(days_wanted, dose, begun) - stock)};
}

}  // namespace supply
