// The program's own start-up, up to the first paint of the window filled from its file; then
// it prints the monotonic time of that paint in nanoseconds and ends. For startup_bench.
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "FirstPaint.h"
#include "program/ProgramLocation.h"
#include "program/SupplyFileLocation.h"
#include "program/WindowSelection.h"
#include "supply/DateTime.h"
#include "ui/Tabletten_1.h"
#include "widgets/Application.h"
#include "widgets/WindowClaim.h"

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
  program::ThisProcess const self = program::this_process();
  widgets::WindowClaim claim(
      program::window_selection_name(program::supply_file_location(program::program_directory()).path),
      program::raise_message_name(), self.pid, self.host);
  auto const believe = [&self](long pid, std::string const& host) {
    return program::owner_believed({.pid = pid, .host = host}, program::process_identity(pid), self);
  };
  if (claim.raise_owner_or_own(believe, std::chrono::seconds(5))) return 1;
  ui::TForm_Tabletten Form_Tabletten({supply::local_now, program::program_directory(), widgets::screen_scale()});
  g_signal_connect_after(Form_Tabletten.Form.window(), "expose-event", G_CALLBACK(quit_when_filled), &Form_Tabletten);
  Form_Tabletten.show();
  widgets::run_application();
  return 0;
}
