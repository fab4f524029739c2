#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The words the terminal's tables, the dialogs and the printout share: the heads of their
// columns and how they tell the history of saves. One home, so that one figure carries one head
// wherever it is shown; a head begins with a capital, as the window's do.
namespace program::texts {

// The rows' columns.
inline constexpr std::string_view kMedicationHead = "Medikament";
inline constexpr std::string_view kDoseHead = "Einnahme";
inline constexpr std::string_view kStockHead = "Vorrat";
// Where the day the stock is counted for is the dialog's or the page's, not the window's.
inline constexpr std::string_view kStockTodayHead = "Vorrat heute";
inline constexpr std::string_view kDaysHead = "Tage";
inline constexpr std::string_view kDateHead = "Datum";
inline constexpr std::string_view kLampHead = "Ampel";
inline constexpr std::string_view kRunOutHead = "Reicht bis";
inline constexpr std::string_view kLeadHead = "Vorlauf (Tage)";
inline constexpr std::string_view kOrderByHead = "Bestellen bis";
inline constexpr std::string_view kLastsHead = "Reicht es?";
inline constexpr std::string_view kMissingHead = "Fehlen";

// The history's columns.
inline constexpr std::string_view kNumberHead = "Nr.";
inline constexpr std::string_view kWhenHead = "Zeitpunkt";
inline constexpr std::string_view kKindHead = "Art";
inline constexpr std::string_view kChangeHead = "Änderung";

// What a record of the history is, and what it tells.
inline constexpr std::string_view kSaved = "gespeichert";
inline constexpr std::string_view kTakenBack = "zurückgenommen";
inline constexpr std::string_view kTaken = "eingenommen";
inline constexpr std::string_view kNoChange = "keine Änderung";

// How many records of the history could not be read, as a sentence without its full stop.
inline std::string unreadable_records(std::size_t count) {
  return std::to_string(count) +
         (count == 1 ? " Eintrag konnte nicht gelesen werden" : " Einträge konnten nicht gelesen werden");
}

}  // namespace program::texts
