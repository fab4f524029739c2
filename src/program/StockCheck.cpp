#include "program/StockCheck.h"

#include <algorithm>
#include <limits>

#include "program/SaveRecord.h"
#include "supply/DoseText.h"
#include "supply/StockSum.h"

namespace program {
namespace {

using Field = storage::RowField;

std::int32_t clamped_stock(std::int64_t stock) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(stock, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

bool is_large_change(StockChange const& change) {
  std::int64_t const before = change.before.value_or(0);
  std::int64_t const fall = before - change.after;
  if (fall >= kLargeFallLeastTablets && 2 * fall > before) return true;
  std::int64_t const unexplained = change.after - change.added;
  supply::Dose const& dose = supply::dose_of(change.dose);
  // A stock that already lasts beyond the limit is asked about at every rise it cannot explain:
  // a key typed before its old figure (420 → 5420) is the fault this question is for.
  return unexplained > before && supply::DaysOfSupply(clamped_stock(unexplained), dose, 0) > kLargeRiseMostDays;
}

std::int64_t typed_sum_addition(std::string_view text) {
  supply::TypedSum const sum = supply::typed_sum(text);
  if (!sum.is_sum || !sum.value) return 0;
  // The first number may carry a "-" but never a "+", so the first "+" ends it.
  std::string_view first = text.substr(0, text.find('+'));
  while (!first.empty() && (first.back() == ' ' || first.back() == '\t')) first.remove_suffix(1);
  std::optional<std::int32_t> const first_number = supply::stock_field_number(first);
  return first_number ? std::int64_t{*sum.value} - *first_number : 0;
}

std::vector<LargeChange> large_stock_changes(OpenedSupply const& shown, storage::SavedValues const& input,
                                             std::map<std::string, std::int64_t> const& added) {
  std::vector<LargeChange> changes;
  std::vector<bool> matched(shown.rows.size(), false);
  for (int n = 1; n <= storage::kRowCount; ++n) {
    std::string const& name = input.at(n, Field::Medikament);
    if (name.empty()) continue;
    std::string const& stock = input.at(n, Field::Vorrat);
    std::size_t i = 0;
    while (i < shown.rows.size() && (matched[i] || shown.rows[i].name != name)) ++i;
    std::string const* stock_before = nullptr;
    if (i < shown.rows.size()) {
      matched[i] = true;
      stock_before = &shown.values.at(shown.rows[i].n, Field::Vorrat);
    }
    std::optional<std::int32_t> const after = supply::stock_field_number(stock);
    if (!after) continue;
    StockChange change{.before = std::nullopt, .after = *after, .added = 0, .dose = input.at(n, Field::Einnahme)};
    if (stock_before != nullptr) {
      if (std::optional<std::int32_t> const before = supply::stock_field_number(*stock_before)) change.before = *before;
    }
    if (auto const found = added.find(name); found != added.end()) change.added = found->second;
    if (!is_large_change(change)) continue;
    changes.push_back(
        {n, name + ": " + (stock_before != nullptr ? stock_change(*stock_before, stock) : "neu, Vorrat " + stock)});
  }
  return changes;
}

}  // namespace program
