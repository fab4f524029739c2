#include "supply/Evaluation.h"

#include <numeric>

#include "supply/DoseText.h"
#include "supply/SupplyFileName.h"

namespace supply {

std::string save_advice(std::int32_t days_to_optimal_save) {
  if (days_to_optimal_save == 0) return "(optimaler Zeitpunkt: heute)";
  if (days_to_optimal_save == 1) return "(optimaler Zeitpunkt: morgen)";
  return "(optimaler Zeitpunkt: in " + std::to_string(days_to_optimal_save) + " Tagen)";
}

std::string save_lamp_description(Lamp lamp) {
  std::string const when = lamp == Lamp::Green ? std::string(lamp_word(Lamp::Green)) + ": heute ist der"
                                               : std::string(lamp_word(Lamp::Red)) + ": heute ist nicht der";
  return when + " optimale Zeitpunkt zum Speichern; " + std::string(kSaveKeepsBegunTablet);
}

SavedDateFault saved_date_fault(std::optional<std::string_view> date_in_file, bool names_medication, DateTime today) {
  if (!names_medication) return SavedDateFault::None;
  if (!date_in_file || date_in_file->empty()) return SavedDateFault::Missing;
  std::optional<DateTime> const saved = parse_date(*date_in_file);
  if (!saved) return SavedDateFault::NoCalendarDay;
  // Compared with today's calendar day, so a file saved today is not taken for one from the
  // future.
  if (*saved > to_date_time(calendar_day(today))) return SavedDateFault::AfterToday;
  return SavedDateFault::None;
}

std::string saved_date_warning(SavedDateFault fault, std::string_view date_text) {
  constexpr std::string_view kNothingTakenOff =
      "Es wurden keine Tage vom Vorrat abgezogen. Bitte die Vorräte prüfen und speichern.";
  std::string const quoted = "Das Speicherdatum „" + std::string(date_text) + "“ in " + with_supply_file_name(" ");
  switch (fault) {
    case SavedDateFault::None: return {};
    case SavedDateFault::Missing:
      return with_supply_file_name(" enthält kein Speicherdatum.\n") + std::string(kNothingTakenOff);
    case SavedDateFault::NoCalendarDay: return quoted + "ist kein gültiges Datum.\n" + std::string(kNothingTakenOff);
    case SavedDateFault::AfterToday: return quoted + "liegt nach dem heutigen Datum.\n" + std::string(kNothingTakenOff);
  }
  return {};
}

Evaluation evaluate(std::string_view saved_date_text, DateTime previous_saved_date, DateTime today,
                    std::span<std::string const> shown_doses, SavedDateFault fault) {
  Evaluation result;
  result.saved_date = saved_date_text.empty() ? previous_saved_date : parse_date(saved_date_text).value_or(kZeroDate);
  // A fault gives 0 days, which leaves no remainder below: the lamp is then green and the advice
  // says "heute".
  result.days_passed = fault == SavedDateFault::None ? days_between(today, result.saved_date) : 0;

  // A dose of q quarter tablets a day uses whole tablets only every 4 / gcd(q, 4) days: a half
  // every second day, a quarter every fourth. Saving pays on a day that ends every such cycle.
  std::int32_t dose_cycle = 1;
  for (std::string const& shown : shown_doses) {
    std::int32_t const quarters = dose_of(shown).quarters_per_day;
    // 4 / gcd(quarters, 4) is 1, 2 or 4, so the cycle stays one of these and is never 0. Doses of
    // 2 and 1 quarters give 2 and 4, together 4; after 6 days the remainder is 2, the lamp red and
    // the advice "in 2 Tagen".
    if (quarters > 0) dose_cycle = std::lcm(dose_cycle, 4 / std::gcd(quarters, 4));
  }

  std::int32_t const remainder = result.days_passed % dose_cycle;
  std::int32_t const days_to_optimal_save = remainder == 0 ? 0 : dose_cycle - remainder;
  result.lamp = remainder == 0 ? Lamp::Green : Lamp::Red;
  result.advice = save_advice(days_to_optimal_save);
  return result;
}

}  // namespace supply
