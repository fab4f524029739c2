#include "program/OpenedSupply.h"

#include <optional>
#include <string_view>

#include "supply/DoseText.h"

namespace program {

OpenedSupply open_supply(std::string const& path, supply::DateTime today, supply::DateTime previous_saved_date) {
  using Field = storage::RowField;
  OpenedSupply opened;
  opened.today_text = supply::format_date(today);
  opened.loaded = storage::LoadSupplyFile(path, opened.values);
  if (opened.loaded.status != storage::LoadStatus::Loaded) return opened;

  storage::SavedValues& values = opened.values;
  // The evaluation counts the doses the lists show: a text that is no list entry shows "wählen".
  std::vector<std::string> shown_doses;
  for (int n = 1; n <= storage::kRowCount; ++n) {
    shown_doses.emplace_back(
        supply::kDoses[static_cast<std::size_t>(supply::DoseIndex(values.at(n, Field::Einnahme)))].text);
  }
  std::optional<std::string_view> const date_in_file = opened.loaded.keys_found[storage::kDateKey]
                                                           ? std::optional<std::string_view>(values.LetztesDatum())
                                                           : std::nullopt;
  opened.fault = supply::saved_date_fault(date_in_file, values.names_medication(), today);
  opened.evaluation = supply::evaluate(values.LetztesDatum(), previous_saved_date, today, shown_doses, opened.fault);

  for (int n = 1; n <= storage::kRowCount; ++n) {
    supply::RowFigures figures = supply::row_figures(values.at(n, Field::Medikament), values.at(n, Field::Einnahme),
                                                     values.at(n, Field::Vorrat), opened.evaluation.days_passed, today);
    if (!figures.has_medication) continue;
    values.at(n, Field::Vorrat) = figures.stock_text;
    opened.rows.push_back(
        {n, values.at(n, Field::Medikament), shown_doses[static_cast<std::size_t>(n - 1)], std::move(figures)});
  }
  return opened;
}

}  // namespace program
