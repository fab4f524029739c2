#pragma once

#include <functional>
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
  // Whether the reminder runs at login, and how to switch it: "" when done, else the reason it failed.
  bool reminder_at_login = false;
  std::function<std::string(bool on)> set_reminder_at_login;
};

// The dialog's texts that tell a row's state.
namespace plan_texts {
inline constexpr std::string_view kLasts = "ja";
inline constexpr std::string_view kShort = "nein";
inline constexpr std::string_view kPrintTitle = "Tabletten: Bestellliste";
}  // namespace plan_texts

// Shows the planning dialog over `form` until the user closes it; gives the lead times as the
// user left them, one per row of `request.rows`, in that order.
std::vector<std::string> show_plan(widgets::Form& form, PlanRequest const& request);

}  // namespace ui
