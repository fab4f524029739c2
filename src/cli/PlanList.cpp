#include "cli/PlanList.h"

#include <vector>

#include "cli/CommandLine.h"
#include "cli/TerminalTable.h"
#include "program/LoadFailure.h"
#include "program/Plan.h"
#include "program/SafeText.h"
#include "program/TableTexts.h"

namespace cli {
namespace {

std::vector<program::PlanLine> lines_until(program::OpenedSupply const& opened, supply::DateTime until) {
  std::vector<program::PlannedRow> const rows = program::planned_rows(opened);
  return program::plan_lines(rows, opened.today, until);
}

std::string text_of(program::OpenedSupply const& opened, supply::DateTime until,
                    std::vector<program::PlanLine> const& lines) {
  std::string const day = supply::format_date(until);
  std::string text = "Heutiges Datum: " + opened.today_text + "   Reicht es bis " + day + "?\n\n";
  if (lines.empty()) return text + "Keine Medikamente eingetragen.\n";
  using namespace program::texts;
  std::vector<std::vector<std::string>> table = {{std::string(kMedicationHead), std::string(kDoseHead),
                                                  std::string(kStockHead), std::string(kRunOutHead),
                                                  std::string(kMissingHead)}};
  for (program::PlanLine const& line : lines) {
    // A row that takes nothing by the days never lacks a tablet.
    std::string const missing =
        line.planned || !line.counted ? std::to_string(line.missing_tablets) : std::string(supply::kNoFigure);
    table.push_back(
        {program::safe_to_show(line.name), line.dose, program::safe_to_show(line.stock), line.run_out, missing});
  }
  text += table_text(table, {Align::Left, Align::Left, Align::Right, Align::Left, Align::Right});
  return text + "\n" + (program::everything_lasts(lines) ? "Alles reicht bis " : "Nicht alles reicht bis ") + day +
         ".\n";
}

}  // namespace

std::string plan_list_text(program::OpenedSupply const& opened, supply::DateTime until) {
  return text_of(opened, until, lines_until(opened, until));
}

CommandOutput plan_list(program::OpenedSupply const& opened, std::string_view path, supply::DateTime until) {
  if (supply::calendar_day(until) < supply::calendar_day(opened.today)) {
    return {program::ExitCode::UsageOrSupplyError,
            {},
            usage_error_text("der Tag „" + supply::format_date(until) + "“ für --bis liegt vor dem heutigen (" +
                             opened.today_text + ")")};
  }
  if (!opened.loaded.file.is_read()) {
    return {program::ExitCode::UsageOrSupplyError,
            {},
            program::load_failure_text(opened.loaded, path, program::FailureReader::Terminal) + "\n"};
  }
  std::string warning = program::safe_to_show(supply::saved_date_warning(opened.fault, opened.values.LetztesDatum()));
  if (!warning.empty()) warning += "\n";
  std::vector<program::PlanLine> const lines = lines_until(opened, until);
  return {program::everything_lasts(lines) ? program::ExitCode::Ok : program::ExitCode::NotEverythingLasts,
          text_of(opened, until, lines), std::move(warning)};
}

}  // namespace cli
