#pragma once

#include <gtk/gtk.h>

#include <cstdio>
#include <ctime>

// Prints the monotonic time in nanoseconds, once the paint has gone out, and ends the loop:
// how the two first-paint programs tell startup_bench when their window was first drawn.
inline void report_first_paint_and_quit() {
  gdk_flush();
  std::timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  std::printf("%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
  std::fflush(stdout);
  gtk_main_quit();
}
