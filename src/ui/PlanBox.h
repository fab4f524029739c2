#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "program/Plan.h"
#include "supply/DateTime.h"
#include "widgets/Form.h"

namespace ui {

// What the planning dialog starts from.
struct PlanRequest {
  supply::DateTime today = supply::kZeroDate;
  std::string saved_date;                 // the saved date as the window's header shows it
  std::vector<program::PlannedRow> rows;  // the named rows, in the window's order
  // Whether the reminder runs at login, whether its entry is the user's own, and how to switch
  // it (over the user's own entry only once the user agreed): "" when done, else the reason it failed.
  bool reminder_at_login = false;
  bool reminder_entry_own = false;
  std::function<std::string(bool on, bool over_own_entry)> set_reminder_at_login;
};

// The dialog's texts that tell a row's state.
namespace plan_texts {
inline constexpr std::string_view kLasts = "ja";
inline constexpr std::string_view kShort = "nein";
inline constexpr std::string_view kPrintTitle = "Tabletten: Bestellliste";
// Beside the reminder's check box while the autostart entry is the user's own.
inline constexpr std::string_view kOwnEntry = "eigener Eintrag";
inline constexpr std::string_view kOwnEntryCaption = "Eigener Autostart-Eintrag";
inline constexpr std::string_view kOwnEntryYes = "_Ja";
inline constexpr std::string_view kOwnEntryNo = "_Nein";
// The heading of the next intake days of the rows with a dose on intake days, their fields'
// names for a screen reader, followed by the medication's name, and the heading of the weekday
// a weekly dose is taken on.
inline constexpr std::string_view kNextIntakeHead = "nächste Einnahme";
inline constexpr std::string_view kWeekdayHead = "Wochentag";
inline constexpr std::string_view kNextIntakeName = "nächste Einnahme: ";
}  // namespace plan_texts

// What the user left in the dialog, one entry per row of `request.rows`, in that order: the lead
// times, and the next intake days (a row with a dose on intake days has its field; a text in it
// that is no day gives none; any other row keeps the day it came with).
struct PlanAnswer {
  std::vector<std::string> leads;
  std::vector<std::optional<supply::DateTime>> next_intakes;
};

// Shows the planning dialog over `form` until the user closes it.
PlanAnswer show_plan(widgets::Form& form, PlanRequest const& request);

}  // namespace ui
