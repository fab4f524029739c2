#pragma once

#include <glib.h>

#include <cstdint>
#include <optional>
#include <string>

#include "program/ExitCode.h"
#include "supply/DateTime.h"

namespace cli {

// The reminder of a session, started at login: reads the supply file at `path` as the window does
// and, when medications are due (cli::reminder_message: lasting at most `days` days, or without
// `days` from their order-by dates on), sends a desktop notification listing those not yet shown
// that day. It stays with the session, asleep in between: it checks again every day at
// kCheckHour local time, at once when the session resumes from a suspend or the clock is set and
// the day has changed since its last check, and when a later reminder of the same session hands
// over to it: that one asks it to check and ends with 0. A notification shown stays answerable
// (its buttons open the window) while it runs. It ends when the session's bus closes or it is
// asked to end (SIGTERM, SIGHUP, SIGINT). Never writes the file. `today` counts only without a
// session bus: then the text goes to stderr once, and it ends. Returns the exit code: 0 all
// shown, nothing due, or handed over; 1 something due could not be shown (no notification
// service, no session bus, or the bus closed with a notification unanswered; the text went to
// stderr); 2 the last check could not check the supply (also notified).
program::ExitCode remind(std::string const& path, supply::DateTime today, std::optional<int> days);

// The hour of the daily check, local time.
inline constexpr int kCheckHour = 9;

// Milliseconds from `now` to the next kCheckHour:00 in `now`'s time zone, rounded up; a check
// due exactly now is the next day's.
std::int64_t milliseconds_to_next_check(GDateTime* now);

}  // namespace cli
