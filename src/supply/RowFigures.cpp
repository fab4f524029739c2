#include "supply/RowFigures.h"

#include <algorithm>
#include <limits>

#include "supply/DoseText.h"
#include "supply/IntakeDays.h"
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
  switch (figures.dose.kind) {
    case DoseKind::None: return "keine Einnahme gewählt";
    case DoseKind::Paused: return std::string(kPausedFigure) + ": der Vorrat bleibt, wie er ist";
    case DoseKind::AsNeeded:
      if (!figures.estimate) return std::string(kAsNeededFigure) + ": noch keine Schätzung aus dem Verlauf";
      return row_lamp_description(figures.lamp) + "; " + estimate_description(*figures.estimate);
    case DoseKind::Interval:
      if (!figures.next_intake) return "kein gültiger nächster Einnahmetag";
      break;
    case DoseKind::Daily: break;
  }
  if (figures.lamp == Lamp::Off) return "keine Einnahme gewählt";
  return row_lamp_description(figures.lamp);
}

namespace {

std::int32_t stock_after_tablets(std::int32_t stock, std::int32_t tablets_taken) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{stock} - tablets_taken,
                                                            std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

// Days of supply and the run-out date they give.
void set_days(RowFigures& figures, std::int32_t days_of_supply, DateTime today) {
  figures.has_days = true;
  figures.days_of_supply = days_of_supply;
  figures.days_text = std::to_string(days_of_supply);
  figures.run_out = add_days(today, days_of_supply);
  figures.date_text = format_date(figures.run_out);
  figures.lamp = lamp_for_days(days_of_supply);
}

// A row whose stock is kept as it stands and which has no days: `shown` in place of days and date.
void keep_stock(RowFigures& figures, std::int32_t stock, std::string_view stock_text, std::string_view shown,
                Lamp lamp) {
  figures.stock = stock;
  figures.stock_text = stock_text;
  figures.days_text = shown;
  figures.date_text = shown;
  figures.lamp = lamp;
}

}  // namespace

RowFigures row_figures(std::string_view name, std::string_view dose, std::string_view stock, std::int32_t days_passed,
                       DateTime today, std::int32_t begun, std::optional<DateTime> next_intake) {
  RowFigures figures;
  if (name.empty()) return figures;
  figures.begun_quarters = begun;

  figures.has_medication = true;
  Dose const& taken = dose_of(dose);
  figures.dose = taken;
  figures.dose_chosen = taken.kind != DoseKind::None;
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
  switch (taken.kind) {
    case DoseKind::Paused: keep_stock(figures, *number, stock, kPausedFigure, Lamp::Off); return figures;
    case DoseKind::AsNeeded: keep_stock(figures, *number, stock, kAsNeededFigure, Lamp::Off); return figures;
    case DoseKind::Interval: {
      if (!next_intake) {
        keep_stock(figures, *number, stock, kNoFigure, Lamp::Red);
        return figures;
      }
      IntakeCarry carry{0, to_date_time(calendar_day(*next_intake))};
      if (days_passed > 0) carry = carry_intake_days(*next_intake, taken.cycle_days, today);
      std::int32_t const stock_left = stock_after_tablets(*number, carry.tablets_taken);
      figures.next_intake = carry.next_intake;
      figures.stock = stock_left;
      figures.stock_text = std::to_string(stock_left);
      set_days(figures, intake_days_of_supply(stock_left, carry.next_intake, taken.cycle_days, today), today);
      return figures;
    }
    case DoseKind::None:
    case DoseKind::Daily: break;
  }
  std::int32_t const stock_left = StockAfterDays(*number, taken, days_passed, begun);
  std::int32_t const days_of_supply = DaysOfSupply(stock_left, taken, days_passed, begun);
  figures.days_of_supply = days_of_supply;
  figures.begun_quarters = begun_after_days(taken, days_passed, begun);
  // Without a dose nothing is known to take off: the stock stays, on screen and in the file, as
  // it stands until a dose is chosen.
  figures.stock = figures.dose_chosen ? stock_left : *number;
  figures.stock_text = figures.dose_chosen ? std::to_string(stock_left) : std::string(stock);
  set_days(figures, days_of_supply, today);
  // Without a dose the stock lasts no day anyone could plan with.
  figures.has_days = figures.dose_chosen;
  return figures;
}

RowFigures with_estimate(RowFigures figures, UseEstimate const& use, DateTime today) {
  if (!figures.has_medication || figures.dose.kind != DoseKind::AsNeeded || !figures.stock) return figures;
  // The stock is the one last saved, and the use goes on from that day: counted from today it
  // would last longer with every day no save tells of.
  std::int64_t const days =
      day_number(use.last_day) - day_number(today) + estimated_days_of_supply(*figures.stock, use);
  set_days(figures,
           static_cast<std::int32_t>(std::clamp<std::int64_t>(days, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max())),
           today);
  figures.days_text.insert(0, kEstimateMark);
  figures.estimate = use;
  return figures;
}

RowFigures input_figures(std::string_view name, std::string_view dose, std::string_view stock, DateTime today,
                         std::int32_t begun, std::optional<DateTime> next_intake) {
  RowFigures figures = row_figures(name, dose, stock, 0, today, begun, next_intake);
  bool const shows_its_dose = figures.dose.kind == DoseKind::Paused || figures.dose.kind == DoseKind::AsNeeded;
  if (figures.has_medication && !figures.has_days && !(shows_its_dose && figures.stock_is_number)) {
    figures.days_of_supply = 0;
    figures.days_text = kNoFigure;
    figures.date_text = kNoFigure;
    figures.lamp = Lamp::Off;
  }
  return figures;
}

}  // namespace supply
