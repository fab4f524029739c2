/*
 * Converts a path for display through GLib.
 */
#include "storage/DisplayPath.h"

#include <glib.h>

#include <memory>

#include "handles/GLibPtr.h"

namespace storage {

std::string display_path(std::string const& path) {
  handles::GFreePtr<gchar> const shown(g_filename_display_name(path.c_str()));
  // Copied into the result before `shown` frees GLib's text.
  return shown.get();
}

}  // namespace storage
