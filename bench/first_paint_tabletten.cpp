// The program's own start-up, up to the first paint of the window filled from its file; then
// it prints the monotonic time of that paint in nanoseconds and ends. For startup_bench.
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "FirstPaint.h"
#include "program/ProgramLocation.h"
#include "supply/DateTime.h"
#include "ui/SupplyWindowClaim.h"
#include "ui/Tabletten_1.h"
#include "widgets/Application.h"

namespace {

gboolean quit_when_filled(GtkWidget* /*window*/, GdkEventExpose* /*event*/, gpointer form) {
  if (!static_cast<ui::TForm_Tabletten*>(form)->Opened()) return FALSE;  // not opened yet
  report_first_paint_and_quit();
  return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
  if (!widgets::init_application(argc, argv)) return 1;
  // The claim to be the window of the supply file on the display, as the program makes it.
  ui::SupplyWindowClaim claim;
  if (claim.raised_open_window(std::chrono::seconds(5))) return 1;
  ui::TForm_Tabletten Form_Tabletten({supply::local_now, program::program_directory(), widgets::screen_scale()});
  g_signal_connect_after(Form_Tabletten.Form.window(), "expose-event", G_CALLBACK(quit_when_filled), &Form_Tabletten);
  Form_Tabletten.show();
  widgets::run_application();
  return 0;
}
