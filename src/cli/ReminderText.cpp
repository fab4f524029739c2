#include "cli/ReminderText.h"

#include <glib.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "handles/GLibPtr.h"
#include "program/LoadFailure.h"
#include "supply/Evaluation.h"
#include "supply/Lamp.h"
#include "supply/Planning.h"
#include "supply/RowFigures.h"

namespace cli {
namespace {

// "dd.mm." for a day gone by of this year's last half; any other with its year: "seit 23.01."
// read in December would look like a slip for the next 23.01., and one of last year like this
// year's.
constexpr std::int32_t kDaysToldWithoutYear = 182;
std::string day_gone_by(supply::DateTime when, supply::DateTime today) {
  std::string const whole = supply::format_date(when);
  bool const recent = supply::calendar_day(when).year() == supply::calendar_day(today).year() &&
                      supply::days_between(today, when) <= kDaysToldWithoutYear;
  return recent ? whole.substr(0, 6) : whole;
}

std::string days_text(std::int32_t days) { return days == 1 ? "1 Tag" : std::to_string(days) + " Tage"; }

// Whether the row's order-by date has gone by: the day counts, not the hour.
bool order_by_gone(program::OpenedSupply::Row const& row, supply::DateTime today) {
  return row.plan.order_by && supply::calendar_day(*row.plan.order_by) < supply::calendar_day(today);
}

std::string due_line(program::OpenedSupply::Row const& row, bool by_lead_time, supply::DateTime today) {
  supply::RowFigures const& figures = row.figures;
  if (!figures.stock_is_number) return row.name + ": Vorrat „" + figures.stock_text + "“ ist keine Zahl";
  if (!figures.dose_chosen) return row.name + ": keine Einnahme gewählt";
  if (!figures.has_days) return row.name + ": " + supply::row_lamp_description(figures);
  if (figures.days_of_supply <= 0) return row.name + ": aufgebraucht seit " + figures.date_text;
  // A row marked ordered is due again only once its pack is late or its stock nearly gone.
  if (row.ordered_on)
    return row.name + ": bestellt am " + day_gone_by(*row.ordered_on, today) + ", noch nicht eingetragen";
  // An estimate is told as one: the use as needed may change any day.
  if (figures.estimate)
    return row.name + ": " + std::string(supply::kAsNeededFigure) + ", reicht geschätzt bis " + figures.date_text;
  if (by_lead_time) {
    // A due row's order-by date is today or gone by; a row without one is due today.
    if (order_by_gone(row, today)) {
      return row.name + ": überfällig seit " + day_gone_by(*row.plan.order_by, today) + ", reicht noch " +
             days_text(figures.days_of_supply) + " (bis " + figures.date_text + ")";
    }
    return row.name + ": heute bestellen, reicht bis " + figures.date_text;
  }
  return row.name + ": noch " + days_text(figures.days_of_supply) + ", bis " + figures.date_text;
}

// Whether a row that lasts `days_left` days is due: by the days asked for, or else on and after
// its order-by date.
bool is_due(program::OpenedSupply::Row const& row, std::optional<int> days, supply::DateTime today) {
  if (days) return row.figures.days_of_supply <= *days;
  // A row without a plan has no date to wait for: it is due, and its line says why.
  return !row.plan.order_by || supply::calendar_day(*row.plan.order_by) <= supply::calendar_day(today);
}

std::optional<std::string> unchecked_reason(program::OpenedSupply const& opened, std::string_view path) {
  if (!opened.loaded.file.is_read()) {
    return program::load_failure_text(opened.loaded, path, program::FailureReader::Notification);
  }
  if (opened.fault != supply::SavedDateFault::None) {
    return supply::saved_date_warning(opened.fault, opened.values.LetztesDatum());
  }
  return std::nullopt;
}

}  // namespace

std::optional<ReminderMessage> reminder_message(program::OpenedSupply const& opened, std::string_view path,
                                                std::optional<int> days, std::set<std::string> const& shown) {
  // A failure at login is otherwise never seen, and nobody knows then whether a supply runs out.
  // Nothing has run out for it, though, and a file not yet saved is no emergency: normal urgency.
  if (auto reason = unchecked_reason(opened, path)) {
    std::string key = std::string(kUncheckedKey) + *reason;
    if (shown.contains(key)) return std::nullopt;
    return ReminderMessage{
        std::string(kUncheckedSummary), std::move(*reason), ReminderUrgency::Normal, false, {std::move(key)}};
  }
  struct Due {
    std::int32_t days_left;
    program::OpenedSupply::Row const* row;
    bool overdue;
  };
  std::vector<Due> due;
  for (program::OpenedSupply::Row const& row : opened.rows) {
    if (shown.contains(row.name)) continue;
    // A pause takes nothing, and a dose taken as needed whose use the history does not tell has
    // nothing to count by: neither is ever due.
    supply::DoseKind const kind = row.figures.dose.kind;
    bool const uncounted_by_its_dose =
        kind == supply::DoseKind::Paused || (kind == supply::DoseKind::AsNeeded && !row.figures.has_days);
    if (row.figures.stock_is_number && uncounted_by_its_dose) continue;
    // Without a chosen dose, a stock that is a number or a next intake day nobody knows how long
    // the stock lasts: the row counts as run out, so the reminder passes over no named medication.
    bool const counted = row.figures.has_days;
    std::int32_t const days_left = counted ? row.figures.days_of_supply : 0;
    // A row marked ordered waits for its pack while it may still come; once it is late, the row
    // is due to be entered, whatever its order-by date.
    bool const due_now = row.ordered_on
                             ? !supply::order_pending(*row.ordered_on, row.lead_days, row.figures.run_out, opened.today)
                             : is_due(row, days, opened.today);
    if (counted && !due_now) continue;
    bool const order_late = row.ordered_on.has_value();
    due.push_back({days_left, &row, days_left <= 0 || order_late || order_by_gone(row, opened.today)});
  }
  if (due.empty()) return std::nullopt;
  // What runs out first is read first; equal days keep the rows' order.
  std::ranges::stable_sort(due, {}, &Due::days_left);
  ReminderMessage message{std::string(kRunningOutSummary), {}, ReminderUrgency::Normal, true, {}};
  for (std::size_t i = 0; i < due.size() && i < kMostListed; ++i) {
    if (!message.body.empty()) message.body += '\n';
    message.body += due_line(*due[i].row, !days.has_value(), opened.today);
  }
  if (due.size() > kMostListed) message.body += "\nund " + std::to_string(due.size() - kMostListed) + " weitere";
  // The rows counted in the last line are told too: they are not told again the same day.
  for (Due const& row : due) message.covered.push_back(row.row->name);
  // Critical stays on screen until answered. By the days asked for it is the red lamp, decided
  // by the first, which lasts the fewest days; by lead times it is an order overdue: one whose
  // order-by date has gone by, or that has run out or cannot be counted.
  bool const critical = days ? supply::lamp_for_days(due.front().days_left) == supply::Lamp::Red
                             : std::ranges::any_of(due, &Due::overdue);
  if (critical) message.urgency = ReminderUrgency::Critical;
  return message;
}

bool supply_checked(program::OpenedSupply const& opened) { return !unchecked_reason(opened, "").has_value(); }

std::string markup_body(ReminderMessage const& message) {
  handles::GFreePtr<gchar> const escaped(
      g_markup_escape_text(message.body.data(), static_cast<gssize>(message.body.size())));
  return escaped.get();
}

std::string terminal_text(ReminderMessage const& message) { return message.summary + '\n' + message.body + '\n'; }

}  // namespace cli
