#include "supply/InputCheck.h"

#include "supply/DoseText.h"
#include "supply/StockValue.h"

namespace supply {

InputCheck check_input(std::span<RowInput const> rows) {
  InputCheck result;
  for (RowInput const& row : rows) {
    if (row.name.empty()) continue;
    if (row.dose == kNoDose) {
      result.report.append("Keine Dosis für ").append(row.name).append(" gewählt\r\n");
      result.passed = false;
    }
    // A stock of 0 is a stock, as the carry-forward shows it. A number beyond 32 bits would be
    // kept as its lowest 32 bits, another stock than the one typed.
    if (!is_stock_number(row.stock) || !stock_in_range(row.stock)) {
      result.report.append("Kein gültiger Vorrat für ").append(row.name).append(" gewählt\r\n");
      result.passed = false;
    }
  }
  return result;
}

}  // namespace supply
