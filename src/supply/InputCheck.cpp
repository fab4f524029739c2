#include "supply/InputCheck.h"

#include "supply/DoseText.h"
#include "supply/Planning.h"
#include "supply/StockValue.h"

namespace supply {
namespace {

bool is_blank(std::string_view text) { return text.find_first_not_of(" \t") == std::string_view::npos; }

}  // namespace

InputCheck check_input(std::span<RowInput const> rows) {
  InputCheck result;
  auto const report = [&result](std::size_t row, RowPart part, std::string_view line) {
    if (result.passed) result.first_problem = InputCheck::Problem{row, part};
    result.passed = false;
    result.report.append(line).append("\r\n");
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    RowInput const& row = rows[i];
    std::size_t const number = i + 1;
    if (row.name.empty()) {
      // A save writes only named rows: a dose or a stock without a name would vanish unseen.
      bool const dose_chosen = !row.dose.empty() && row.dose != kNoDose;
      if (dose_chosen || !is_blank(row.stock)) {
        report(number, RowPart::Name, "Kein Name in Zeile " + std::to_string(number) + " eingetragen");
      }
      continue;
    }
    if (row.dose == kNoDose) report(number, RowPart::Dose, "Keine Dosis für " + std::string(row.name) + " gewählt");
    // A stock of 0 is a stock, as the carry-forward shows it. A number beyond 32 bits would be
    // kept as its lowest 32 bits, another stock than the one typed.
    if (!stock_number(row.stock)) {
      report(number, RowPart::Stock, "Kein gültiger Vorrat für " + std::string(row.name) + " gewählt");
    }
    if (dose_of(row.dose).kind == DoseKind::Interval && !row.next_intake) {
      report(number, RowPart::NextIntake,
             "Kein gültiger nächster Einnahmetag für " + std::string(row.name) + " gewählt");
    }
    if (!row.lead) {
      report(number, RowPart::LeadTime,
             "Keine gültige Vorlaufzeit für " + std::string(row.name) + " gewählt: erlaubt sind 0 bis " +
                 std::to_string(kMostLeadDays) + " Tage");
    }
  }
  return result;
}

}  // namespace supply
