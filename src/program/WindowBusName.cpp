#include "program/WindowBusName.h"

#include <glib.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "handles/GLibPtr.h"
#include "storage/SupplyFolder.h"

namespace program {

namespace {

// The path with every link and "." and ".." resolved: of the file where it exists, else of its
// folder, else the path as given. A supply file need not exist yet for a window to show it.
std::optional<std::string> real_path(char const* path) {
  std::unique_ptr<char, decltype(&std::free)> const resolved(realpath(path, nullptr), &std::free);
  if (!resolved) return std::nullopt;
  return std::string(resolved.get());
}

std::string resolved_path(std::string const& path) {
  if (std::optional<std::string> file = real_path(path.c_str())) return std::move(*file);
  std::string const folder = storage::folder_of(path);
  std::optional<std::string> const resolved_folder = real_path(folder.empty() ? "." : folder.c_str());
  if (!resolved_folder) return path;
  return *resolved_folder + (resolved_folder->ends_with('/') ? "" : "/") + path.substr(folder.size());
}

// "host:1.0" and "host:1" are one display: the number after the last colon's dot picks a
// screen of it.
std::string_view display_without_screen(std::string_view display) {
  std::size_t const colon = display.rfind(':');
  if (colon == std::string_view::npos) return display;
  std::size_t const dot = display.find('.', colon);
  return dot == std::string_view::npos ? display : display.substr(0, dot);
}

}  // namespace

WindowBusObject window_bus_object() {
  return {.path = "/" TABLETTEN_APP_PATH "/Window", .interface = TABLETTEN_APP_ID ".Window", .raise_method = "Raise"};
}

std::string window_bus_name(std::string_view display, std::string const& supply_file) {
  // A zero byte cannot be part of either, so it keeps ":1" + "0/x" apart from ":10" + "/x".
  std::string key(display_without_screen(display));
  key += '\0';
  key += resolved_path(supply_file);
  handles::GFreePtr<gchar> const digest(
      g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<guchar const*>(key.data()), key.size()));
  // An element of a bus name must not begin with a digit, and a hexadecimal digest may.
  return std::string(TABLETTEN_APP_ID ".Window.w") + digest.get();
}

}  // namespace program
