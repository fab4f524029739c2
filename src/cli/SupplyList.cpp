#include "cli/SupplyList.h"

#include <vector>

#include "program/ExitCode.h"
#include "program/LoadFailure.h"
#include "program/SafeText.h"
#include "program/TableTexts.h"
#include "storage/DisplayPath.h"
#include "supply/Lamp.h"

namespace cli {
namespace {

// A named row whose lamp shows no colour says so, so the column is never blank for a medication.
std::string lamp_text(supply::Lamp lamp) {
  return lamp == supply::Lamp::Off ? std::string(kNoLampWord) : std::string(supply::lamp_word(lamp));
}

}  // namespace

std::string supply_list_text(program::OpenedSupply const& opened) {
  // The window shows the date line's text as it stands; an empty one means none was saved.
  std::string_view const saved_date = opened.values.LetztesDatum();
  std::string text = "Heutiges Datum: " + opened.today_text +
                     "   Speicherdatum: " + program::safe_to_show(saved_date.empty() ? "noch keines" : saved_date) +
                     "   Tage vergangen: " + std::to_string(opened.evaluation.days_passed) + "\n\n";
  if (opened.rows.empty()) {
    text += "Keine Medikamente eingetragen.\n";
  } else {
    using namespace program::texts;
    std::vector<std::vector<std::string>> lines = {
        {std::string(kMedicationHead), std::string(kDoseHead), std::string(kStockHead), std::string(kDaysHead),
         std::string(kDateHead), std::string(kLampHead), std::string(kOrderByHead)}};
    for (program::OpenedSupply::Row const& row : opened.rows) {
      // A pause, or a dose taken as needed without an estimate, has no order-by date to miss.
      bool const by_its_dose = row.figures.stock_is_number && !supply::is_counted(row.figures.dose) &&
                               row.figures.dose_chosen && !row.plan.planned;
      std::string const order_by = row.plan.order_by ? supply::format_date(*row.plan.order_by)
                                   : by_its_dose     ? std::string()
                                                     : std::string(supply::kNoFigure);
      lines.push_back({program::safe_to_show(row.name), row.dose, program::safe_to_show(row.figures.stock_text),
                       row.figures.days_text, row.figures.date_text, lamp_text(row.figures.lamp), order_by});
    }
    text += table_text(lines,
                       {Align::Left, Align::Left, Align::Right, Align::Right, Align::Left, Align::Left, Align::Left});
  }
  return text + "\nSpeichern: " + opened.evaluation.advice + "\n";
}

CommandOutput supply_list(program::OpenedSupply const& opened, std::string_view path) {
  if (!opened.loaded.file.is_read()) {
    return {program::ExitCode::UsageOrSupplyError,
            {},
            program::load_failure_text(opened.loaded, path, program::FailureReader::Terminal) + "\n"};
  }
  std::string warning = program::safe_to_show(supply::saved_date_warning(opened.fault, opened.values.LetztesDatum()));
  if (!warning.empty()) warning += "\n";
  return {program::ExitCode::Ok, supply_list_text(opened), std::move(warning)};
}

}  // namespace cli
