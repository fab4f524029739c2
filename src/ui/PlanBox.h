#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "program/Plan.h"
#include "supply/DateTime.h"
#include "ui/WindowTexts.h"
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
  // Whether the calendar file of order-by dates is kept, how to keep it or not, and how to hand
  // it to the desktop's calendar: each "" when done, else the reason it failed.
  bool calendar_on = false;
  std::function<std::string(bool on)> set_calendar;
  std::function<std::string()> open_calendar;
  // The pack size offered for each row of `rows` without one of its own (the last pack added),
  // and whose order the printed list is.
  std::vector<std::optional<std::int32_t>> offered_pack_sizes;
  std::string order_for;
};

// What the user left in the dialog, one entry per row of `request.rows`, in that order: the lead
// times (nothing for a text that is none), and the next intake days (a row with a dose on intake
// days has its field; a text in it that is no day gives none; any other row keeps the day it
// came with), the order marks (the day a row was marked ordered, today for one ticked now;
// nothing for one not ticked), the pack sizes (an offered size the user left alone is none; a
// text that is no size is none) and the notes, each in one line; and whose order the list is.
struct PlanAnswer {
  std::vector<std::optional<std::int32_t>> leads;
  std::vector<std::optional<supply::DateTime>> next_intakes;
  std::vector<std::optional<supply::DateTime>> ordered;
  std::vector<std::optional<std::int32_t>> pack_sizes;
  std::vector<std::string> notes;
  std::string order_for;
};

// Shows the planning dialog over `form` until the user closes it.
PlanAnswer show_plan(widgets::Form& form, PlanRequest const& request);

}  // namespace ui
