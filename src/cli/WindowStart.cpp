#include "cli/WindowStart.h"

#include <glib.h>
#include <unistd.h>

#include <array>
#include <string>

#include "handles/GLibPtr.h"
#include "program/ProgramLocation.h"

namespace cli {
namespace {

// Runs in the new process before it becomes the window; only async-signal-safe calls belong here.
void leave_our_session(gpointer /*unused*/) { setsid(); }

}  // namespace

std::optional<std::string> start_window() {
  // The window takes its name from argv[0] (window class, messages), so it gets the program's
  // path rather than the link's.
  std::string file(program::kRunningProgram);
  std::string name = program::program_file();
  if (name.empty()) name = "tabletten";
  std::array<gchar*, 3> argv = {file.data(), name.data(), nullptr};
  GError* raw_error = nullptr;
  // Without G_SPAWN_DO_NOT_REAP_CHILD GLib starts the window through a go-between that ends at
  // once, so nothing is left for this process to wait for.
  bool const started = g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_FILE_AND_ARGV_ZERO, &leave_our_session,
                                     nullptr, nullptr, &raw_error) != FALSE;
  handles::GErrorPtr const error(raw_error);
  if (started) return std::nullopt;
  return error ? std::string(error->message) : std::string("unbekannter Fehler");
}

}  // namespace cli
