#include "supply/UseEstimate.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "supply/IntakeDays.h"

namespace supply {
namespace {

// a / b rounded to the nearest whole number, an exact half up; a >= 0, b > 0.
std::int64_t divide_rounded(std::int64_t a, std::int64_t b) { return (2 * a + b) / (2 * b); }

// "0,4" with `decimals` places, a decimal comma as German writes it.
std::string decimal_text(std::int64_t used, std::int64_t span, int decimals) {
  std::int64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  std::int64_t const scaled = divide_rounded(used * scale, span);
  std::string fraction = std::to_string(scaled % scale);
  fraction.insert(0, static_cast<std::size_t>(decimals) - fraction.size(), '0');
  return std::to_string(scaled / scale) + "," + fraction;
}

std::string day_and_month(DateTime when) { return format_date(when).substr(0, 6); }

}  // namespace

std::optional<UseEstimate> estimate_use(std::span<StockSeen const> seen, DateTime today) {
  std::int64_t const first_counted = day_number(today) - kEstimateLookBackDays;
  std::vector<StockSeen> recent;
  for (StockSeen const& stock : seen) {
    if (day_number(stock.when) >= first_counted && day_number(stock.when) <= day_number(today)) recent.push_back(stock);
  }
  if (recent.size() < 2) return std::nullopt;
  std::stable_sort(recent.begin(), recent.end(),
                   [](StockSeen const& a, StockSeen const& b) { return a.when < b.when; });
  UseEstimate use;
  use.first_day = to_date_time(calendar_day(recent.front().when));
  use.last_day = to_date_time(calendar_day(recent.back().when));
  use.span_days = day_number(use.last_day) - day_number(use.first_day);
  if (use.span_days < kLeastEstimateSpanDays) return std::nullopt;
  for (std::size_t i = 1; i < recent.size(); ++i) {
    use.tablets_used += std::max<std::int64_t>(0, std::int64_t{recent[i - 1].stock} - recent[i].stock);
  }
  if (use.tablets_used <= 0) return std::nullopt;
  return use;
}

std::int32_t estimated_days_of_supply(std::int32_t stock, UseEstimate const& use) {
  if (stock <= 0) return 0;
  std::int64_t const days = std::int64_t{stock} * use.span_days / use.tablets_used;
  return static_cast<std::int32_t>(std::min<std::int64_t>(days, std::numeric_limits<std::int32_t>::max()));
}

std::int64_t stock_lasting_estimate(std::int64_t days, UseEstimate const& use) {
  if (days <= 0) return 0;
  if (days > (std::numeric_limits<std::int64_t>::max() - use.span_days) / use.tablets_used) {
    return std::numeric_limits<std::int64_t>::max();
  }
  // floor(stock × span / used) >= days exactly when stock × span >= days × used.
  return (days * use.tablets_used + use.span_days - 1) / use.span_days;
}

std::string estimate_description(UseEstimate const& use) {
  // A small use in tenths would read "0,0": it gets hundredths.
  int const decimals = use.tablets_used * 20 < use.span_days ? 2 : 1;
  return "geschätzt aus dem Verbrauch vom " + day_and_month(use.first_day) + " bis " + format_date(use.last_day) +
         " (" + decimal_text(use.tablets_used, use.span_days, decimals) + " Tabletten am Tag)";
}

}  // namespace supply
