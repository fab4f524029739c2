#pragma once

namespace program {

// How a run of the program ends; the help lists the codes, the manual too.
enum class ExitCode : int {
  Ok = 0,
  // Nowhere to show anything: no display for the window, or no notification service for the
  // reminder.
  NotShown = 1,
  // A wrong call, or a supply file that is missing or cannot be read; for the reminder also a
  // saved date that cannot be counted from.
  UsageOrSupplyError = 2,
  // --bis: a medication does not last until the day asked about, or has no dose to tell.
  NotEverythingLasts = 3,
};

// The process's exit status for `code`.
constexpr int exit_status(ExitCode code) { return static_cast<int>(code); }

}  // namespace program
