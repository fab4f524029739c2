#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "program/OpenedSupply.h"

namespace cli {

enum class ReminderUrgency { Normal, Critical };

// One desktop notification of the reminder, as plain text.
struct ReminderMessage {
  std::string summary;
  std::string body;  // one line per medication, or the reason the supply cannot be checked
  ReminderUrgency urgency = ReminderUrgency::Normal;
  bool supply_checked = true;  // false: the file could not be read or its saved date is unusable
  // What the notification tells, by the rows' names (the reason, for a supply not checked): a
  // later check of the same day leaves these out.
  std::vector<std::string> covered;
};

inline constexpr std::string_view kRunningOutSummary = "Tabletten: Vorrat geht zu Ende";
inline constexpr std::string_view kUncheckedSummary = "Tabletten: Vorrat kann nicht geprüft werden";
// What stands in `covered` for a supply that cannot be checked, before the reason: no row's name
// begins with a line end.
inline constexpr std::string_view kUncheckedKey = "\nnicht geprüft: ";
// A notification shows a few lines at a glance; the rest are counted in a last line.
inline constexpr std::size_t kMostListed = 6;

// The notification for the supply file at `path` as opened: the medications due and those without
// a chosen dose or a stock that is a number, the one run out first at the top, at most
// kMostListed of them and then "und n weitere"; or why the supply cannot be checked. Empty when
// nothing is due. A medication is due when it lasts at most `days` days, or, without `days`, from
// its order-by date on: "heute bestellen" on that day, "überfällig seit" once it has gone by (with
// its year when that is not this year), which is critical; by `days`, critical is the red lamp. A
// paused row is never due, nor one taken as needed without an estimate of its use; one with an
// estimate is due by it, and told as estimated. A row marked ordered is not due while its pack may
// still come (supply::order_pending); then it is due again, critical, "bestellt am …, noch nicht
// eingetragen". Rows (or the reason) in `shown` are left out.
std::optional<ReminderMessage> reminder_message(program::OpenedSupply const& opened, std::string_view path,
                                                std::optional<int> days, std::set<std::string> const& shown = {});

// Whether the supply file as opened can be checked: read, with a usable saved date.
bool supply_checked(program::OpenedSupply const& opened);

// The body for a notification server, which reads it as markup: "&" and "<" stay as typed.
std::string markup_body(ReminderMessage const& message);

// The message for a terminal: the summary, then the body, each line ending in a line end.
std::string terminal_text(ReminderMessage const& message);

}  // namespace cli
