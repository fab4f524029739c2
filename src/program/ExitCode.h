#pragma once

namespace program {

// How a run of the program ends, as its help lists the codes.
inline constexpr int kExitOk = 0;
// Nowhere to show anything: no display for the window, or no notification service for the
// reminder.
inline constexpr int kExitNotShown = 1;
// A wrong call, or a supply file that is missing or cannot be read; for the reminder also a
// saved date that cannot be counted from.
inline constexpr int kExitUsageOrSupplyError = 2;

}  // namespace program
