#include "supply/Planning.h"

#include <algorithm>
#include <charconv>
#include <chrono>

#include "supply/IntakeDays.h"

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
  if (!figures.has_medication || !figures.has_days) return {};
  RowPlan plan{true, figures.run_out, std::nullopt};
  if (lead_days) plan.order_by = add_days(figures.run_out, -*lead_days);
  return plan;
}

namespace {

// Days are counted in calendar days: the run-out date carries the time of the opening, a chosen
// day is midnight. Counted from today's calendar day, so no clamped date enters the count.
std::int64_t days_wanted(DateTime today, DateTime until) { return day_number(until) - day_number(today); }

}  // namespace

bool order_pending(DateTime ordered_on, std::int32_t lead_days, DateTime run_out, DateTime today) {
  std::int64_t const day = day_number(today);
  return day <= day_number(ordered_on) + lead_days && day < day_number(run_out) - kOrderDueAgainDaysBeforeRunOut;
}

Coverage coverage(std::int32_t stock, Dose const& dose, std::int32_t begun, DateTime today, DateTime until) {
  std::int64_t const wanted = days_wanted(today, until);
  if (DaysOfSupply(stock, dose, 0, begun) >= wanted) return {true, 0};
  if (dose.kind != DoseKind::Daily) return {false, 0};
  return {false, std::max<std::int64_t>(0, stock_lasting(wanted, dose, begun) - stock)};
}

Coverage coverage(RowFigures const& figures, DateTime today, DateTime until) {
  if (!figures.has_medication || !figures.has_days || !figures.stock) return {false, 0};
  std::int64_t const wanted = days_wanted(today, until);
  if (figures.days_of_supply >= wanted) return {true, 0};
  std::int64_t const stock = *figures.stock;
  std::int64_t needed = stock;
  switch (figures.dose.kind) {
    case DoseKind::Daily: needed = stock_lasting(wanted, figures.dose, figures.begun_quarters); break;
    case DoseKind::Interval:
      needed = intake_days_before(figures.next_intake.value_or(today), figures.dose.cycle_days, until);
      break;
    case DoseKind::AsNeeded:
      // The estimated stock lasts from the use's last day on.
      if (figures.estimate) {
        needed = stock_lasting_estimate(wanted + day_number(today) - day_number(figures.estimate->last_day),
                                        *figures.estimate);
      }
      break;
    case DoseKind::None:
    case DoseKind::Paused: break;
  }
  return {false, std::max<std::int64_t>(0, needed - stock)};
}

}  // namespace supply
