#include "program/OrderMark.h"

#include <algorithm>

#include "supply/InputCheck.h"
#include "supply/SupplyFileName.h"

namespace program {

OrderMarking mark_ordered(SupplySession& session, std::vector<std::string> const& names) {
  supply::DateTime const today = supply::to_date_time(supply::calendar_day(session.today()));
  std::vector<RowEntry> rows(storage::kRowCount);
  std::vector<supply::RowInput> inputs(storage::kRowCount);
  for (OpenedSupply::Row const& row : session.shown().rows) {
    auto const at = static_cast<std::size_t>(row.n - 1);
    bool const named = std::find(names.begin(), names.end(), row.name) != names.end();
    rows[at] = {row.name,
                row.dose,
                row.figures.stock_text,
                row.lead_days,
                row.figures.begun_quarters,
                row.figures.next_intake,
                named ? std::optional<supply::DateTime>(today) : row.ordered_on};
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    inputs[i] = {rows[i].name, rows[i].name.empty() ? std::string_view() : std::string_view(rows[i].dose),
                 rows[i].stock, rows[i].lead, rows[i].next_intake};
  }
  std::string const in_window = " Die Bestellung bitte im Fenster vermerken (Planen …, „bestellt“).";
  if (!supply::check_input(inputs).passed) {
    return {false, supply::with_supply_file_name(" enthält Zeilen, die erst im Fenster zu prüfen sind.") + in_window};
  }
  bool changed = false;
  WriteOutcome const outcome = session.save(
      rows, [](std::vector<LargeChange> const& /*changes*/) { return false; },
      [&changed](FileChange /*change*/) {
        changed = true;
        return ChangeChoice::Cancel;
      });
  switch (outcome.end) {
    case WriteEnd::Written: return {true, {}};
    case WriteEnd::Failed: return {false, outcome.error + in_window};
    case WriteEnd::Reread:
    case WriteEnd::Cancelled: break;
  }
  if (changed) return {false, supply::with_supply_file_name(" wurde inzwischen geändert.") + in_window};
  return {false, supply::with_supply_file_name(" zeigt einen Vorrat, der sich stark geändert hat.") + in_window};
}

}  // namespace program
