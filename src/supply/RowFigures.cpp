#include "supply/RowFigures.h"

#include "supply/DoseText.h"
#include "supply/StockValue.h"

namespace supply {

Lamp lamp_for_days(std::int32_t days_of_supply) {
  if (days_of_supply > kYellowLampMostDays) return Lamp::Green;
  if (days_of_supply > kRedLampMostDays) return Lamp::Yellow;
  return Lamp::Red;
}

std::string row_lamp_description(Lamp lamp) {
  std::string const word(lamp_word(lamp));
  switch (lamp) {
    case Lamp::Off: return "leere Zeile";
    case Lamp::Green: return word + ": Vorrat reicht mehr als " + std::to_string(kYellowLampMostDays) + " Tage";
    case Lamp::Yellow:
      return word + ": Vorrat reicht " + std::to_string(kRedLampMostDays + 1) + " bis " +
             std::to_string(kYellowLampMostDays) + " Tage";
    case Lamp::Red: return word + ": Vorrat reicht " + std::to_string(kRedLampMostDays) + " Tage oder weniger";
  }
  return {};
}

std::string row_lamp_description(RowFigures const& figures) {
  if (!figures.has_medication) return row_lamp_description(Lamp::Off);
  if (!figures.stock_is_number) return "Vorrat ist keine Zahl";
  if (figures.lamp == Lamp::Off) return "keine Einnahme gewählt";
  return row_lamp_description(figures.lamp);
}

RowFigures row_figures(std::string_view name, std::string_view dose, std::string_view stock, std::int32_t days_passed,
                       DateTime today, std::int32_t begun) {
  RowFigures figures;
  if (name.empty()) return figures;
  figures.begun_quarters = begun;

  figures.has_medication = true;
  Dose const& taken = dose_of(dose);
  figures.dose_chosen = taken.quarters_per_day > 0;
  // A stock that is no number is no stock of 0: counted as one, a save would write the 0 and
  // lose what the file held.
  std::optional<std::int32_t> const number = stock_number(stock);
  if (!number) {
    figures.stock_is_number = false;
    figures.stock_text = stock;
    figures.days_text = kNoFigure;
    figures.date_text = kNoFigure;
    figures.lamp = Lamp::Red;
    return figures;
  }
  std::int32_t const stock_left = StockAfterDays(*number, taken, days_passed, begun);
  std::int32_t const days_of_supply = DaysOfSupply(stock_left, taken, days_passed, begun);
  figures.days_of_supply = days_of_supply;
  figures.begun_quarters = begun_after_days(taken, days_passed, begun);
  // Without a dose nothing is known to take off: the stock stays, on screen and in the file, as
  // it stands until a dose is chosen.
  figures.stock = figures.dose_chosen ? stock_left : *number;
  figures.stock_text = figures.dose_chosen ? std::to_string(stock_left) : std::string(stock);
  figures.days_text = std::to_string(days_of_supply);
  figures.run_out = add_days(today, days_of_supply);
  figures.date_text = format_date(figures.run_out);
  figures.lamp = lamp_for_days(days_of_supply);
  return figures;
}

RowFigures input_figures(std::string_view name, std::string_view dose, std::string_view stock, DateTime today,
                         std::int32_t begun) {
  RowFigures figures = row_figures(name, dose, stock, 0, today, begun);
  if (figures.has_medication && (!figures.stock_is_number || !figures.dose_chosen)) {
    figures.days_of_supply = 0;
    figures.days_text = kNoFigure;
    figures.date_text = kNoFigure;
    figures.lamp = Lamp::Off;
  }
  return figures;
}

}  // namespace supply
