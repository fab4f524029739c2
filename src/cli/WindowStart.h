#pragma once

#include <gio/gio.h>

#include <optional>
#include <string>

namespace cli {

// Starts the program's window as a process of its own: the running program file, with no
// arguments, in a session of its own, so it outlives this process and no signal meant for this
// one reaches it. Empty when started, else the system's reason, in German.
std::optional<std::string> start_window();

// Brings the user the window of the supply file that a started window would show: the window
// already open for it on DISPLAY comes to the front, found on `bus`, which it answers within a
// second; else one is started as start_window() does. Empty when either was done, else the
// system's reason, in German.
std::optional<std::string> open_window(GDBusConnection* bus);

}  // namespace cli
