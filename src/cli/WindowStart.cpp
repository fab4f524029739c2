#include "cli/WindowStart.h"

#include <glib.h>
#include <unistd.h>

#include <array>
#include <memory>
#include <string>

#include "handles/GLibPtr.h"
#include "program/ProgramLocation.h"
#include "program/SupplyFileLocation.h"
#include "program/WindowBusName.h"

namespace cli {
namespace {

// Runs in the new process before it becomes the window; only async-signal-safe calls belong here.
void leave_our_session(gpointer /*unused*/) { setsid(); }

// A window that has not answered by then is taken for none: the user gets a window either way.
constexpr gint kRaiseTimeoutMilliseconds = 1000;

// Whether the window that shows the supply file, found as a started window finds it, on this
// process's display, came to the front when asked. Without a display no window can be asked.
bool raise_open_window(GDBusConnection* bus) {
  char const* const display = g_getenv("DISPLAY");
  if (display == nullptr || *display == '\0') return false;
  std::string const name =
      program::window_bus_name(display, program::supply_file_location(program::program_directory()).path);
  program::WindowBusObject const object = program::window_bus_object();
  GError* raw_error = nullptr;
  // The bus starts nothing for the name: only a window that is open owns it.
  handles::GVariantPtr const reply(g_dbus_connection_call_sync(
      bus, name.c_str(), object.path, object.interface, object.raise_method, nullptr, G_VARIANT_TYPE_UNIT,
      G_DBUS_CALL_FLAGS_NO_AUTO_START, kRaiseTimeoutMilliseconds, nullptr, &raw_error));
  handles::GErrorPtr const error(raw_error);
  return reply != nullptr;
}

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

std::optional<std::string> open_window(GDBusConnection* bus) {
  if (raise_open_window(bus)) return std::nullopt;
  return start_window();
}

}  // namespace cli
