#pragma once

#include <string>
#include <string_view>

namespace program {

// Where a window of the program answers on the session bus, and how it is asked to come to
// the front. The object and its one method are the same for every window; only the bus name
// tells the windows apart.
struct WindowBusObject {
  char const* path;
  char const* interface;
  char const* raise_method;  // takes nothing and answers nothing, once the window is asked to the front
};
WindowBusObject window_bus_object();

// The well-known name on the session bus of the window that shows `supply_file` on the X
// display `display` (as in DISPLAY). One supply file on one display has one name, however the
// path is spelt: the path is resolved through links and "." and ".." where it exists, and a
// display's screen number does not count. A valid bus name for any bytes of either.
std::string window_bus_name(std::string_view display, std::string const& supply_file);

}  // namespace program
