#pragma once

#include <optional>
#include <string>

#include "program/ExitCode.h"
#include "supply/DateTime.h"

namespace cli {

// The reminder at login: reads the supply file at `path` as the window does and, when
// medications are due (cli::reminder_message: lasting at most `days` days, or without `days` from
// their order-by dates on), sends one desktop notification listing them. Where the
// server offers buttons, waits for an answer until the notification is answered or closed, the
// server leaves the bus, or the bus closes. Never writes the file. Returns the exit code: 0 sent
// or nothing due; 1 no notification service, or the bus closed while waiting (the text went to
// stderr instead); 2 the supply could not be checked (also notified).
program::ExitCode remind(std::string const& path, supply::DateTime today, std::optional<int> days);

}  // namespace cli
