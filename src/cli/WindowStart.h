#pragma once

#include <optional>
#include <string>

namespace cli {

// Starts the program's window as a process of its own: the running program file, with no
// arguments, in a session of its own, so it outlives this process and no signal meant for this
// one reaches it. Where a window on the same supply file is open on the display already, the
// started program brings that one to the front instead and ends. Empty when started, else the
// system's reason, in German.
[[nodiscard]] std::optional<std::string> start_window();

}  // namespace cli
