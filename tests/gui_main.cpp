#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "GuiSupport.h"
#include "program/ProgramLocale.h"
#include "support/Fixtures.h"

namespace {

// Under ctest the display is the shared one its fixture started, named in the file that
// TABLETTEN_TEST_DISPLAY_FILE gives, whatever display the run itself has; run by hand, the
// executable uses DISPLAY. False when the file is named but the fixture wrote none.
bool use_shared_display() {
  char const* const file = std::getenv("TABLETTEN_TEST_DISPLAY_FILE");
  if (file == nullptr) return true;
  std::ifstream in(file);
  std::string display;
  if (!std::getline(in, display) || display.empty()) {
    std::fprintf(stderr, "gui tests: no shared display in %s (its fixture test x_display_start did not run)\n", file);
    return false;
  }
  return setenv("DISPLAY", display.c_str(), 1) == 0;
}

}  // namespace

// GUI tests need GTK initialised before GoogleTest runs; without a display they fail loudly.
// Once connected to the display they run as an ordinary user.
int main(int argc, char** argv) {
  program::use_german_texts();  // as the program starts
  testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();  // listing needs no display
  if (!use_shared_display()) return 1;
  if (!gtk_init_check(&argc, &argv)) {
    std::fputs("gui tests: no X display (run them under xvfb-run)\n", stderr);
    return 1;
  }
  testing_support::preload_fixtures();  // the source tree may be closed to the ordinary user
  testing_support::run_as_ordinary_user();
  testing_support::install_gtk_log_counter();
  return RUN_ALL_TESTS();
}
