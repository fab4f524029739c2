#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdio>

#include "GuiSupport.h"
#include "program/ProgramLocale.h"
#include "support/Fixtures.h"

// GUI tests need GTK initialised before GoogleTest runs; without a display they fail loudly.
// Once connected to the display they run as an ordinary user.
int main(int argc, char** argv) {
  program::use_german_texts();  // as the program starts
  testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();  // listing needs no display
  if (!gtk_init_check(&argc, &argv)) {
    std::fputs("gui tests: no X display (run them under xvfb-run)\n", stderr);
    return 1;
  }
  testing_support::preload_fixtures();  // the source tree may be closed to the ordinary user
  testing_support::run_as_ordinary_user();
  testing_support::install_gtk_log_counter();
  return RUN_ALL_TESTS();
}
