#include "program/UseEstimates.h"

#include <algorithm>
#include <optional>

#include "storage/SupplyFileFormat.h"
#include "supply/DoseText.h"
#include "supply/StockValue.h"

namespace program {
namespace {

using Field = storage::RowField;

bool is_as_needed(OpenedSupply::Row const& row) { return row.figures.dose.kind == supply::DoseKind::AsNeeded; }

// The stock of `name` in `values` saved on its date, where both are there.
std::optional<supply::StockSeen> stock_in(storage::SavedValues const& values, std::string const& name) {
  std::optional<supply::DateTime> const saved = supply::parse_date(values.LetztesDatum());
  if (!saved) return std::nullopt;
  for (int n = 1; n <= storage::kRowCount; ++n) {
    if (values.at(n, Field::Medikament) != name) continue;
    if (std::optional<std::int32_t> const stock = supply::stock_number(values.at(n, Field::Vorrat))) {
      return supply::StockSeen{*saved, *stock};
    }
  }
  return std::nullopt;
}

}  // namespace

bool has_as_needed_row(OpenedSupply const& opened) {
  return std::any_of(opened.rows.begin(), opened.rows.end(), is_as_needed);
}

std::vector<supply::StockSeen> stocks_seen(storage::History const& history, OpenedSupply const& opened,
                                           std::string const& name) {
  std::vector<supply::StockSeen> seen;
  for (storage::HistoryRecord const& record : history.records) {
    if (!record.before) continue;
    storage::SavedValues values;
    storage::SupplyFileParser parser(values);
    parser.feed(*record.before);
    parser.finish();
    if (std::optional<supply::StockSeen> const stock = stock_in(values, name)) seen.push_back(*stock);
  }
  // The file as read or just saved: a dose taken as needed is not carried forward, so its stock
  // is the one of the day it was saved.
  if (opened.stocks_saved_on) {
    for (OpenedSupply::Row const& row : opened.rows) {
      if (row.name != name) continue;
      if (std::optional<std::int32_t> const stock = supply::stock_number(row.stock_in_file)) {
        seen.push_back({*opened.stocks_saved_on, *stock});
      }
      break;
    }
  }
  return seen;
}

bool add_use_estimates(OpenedSupply& opened, storage::History const& history) {
  bool estimated = false;
  for (OpenedSupply::Row& row : opened.rows) {
    if (!is_as_needed(row)) continue;
    std::vector<supply::StockSeen> const seen = stocks_seen(history, opened, row.name);
    std::optional<supply::UseEstimate> const use = supply::estimate_use(seen, opened.today);
    if (!use) continue;
    row.figures = supply::with_estimate(std::move(row.figures), *use, opened.today);
    row.plan = supply::row_plan(row.figures, row.lead_days);
    estimated = true;
  }
  return estimated;
}

OpenedSupply open_supply_estimated(std::string const& path, supply::DateTime today) {
  OpenedSupply opened = open_supply(path, today);
  if (has_as_needed_row(opened)) add_use_estimates(opened, storage::read_history(storage::history_path(path)));
  return opened;
}

}  // namespace program
