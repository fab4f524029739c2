#include "storage/DisplayPath.h"

#include <glib.h>

#include <memory>

namespace storage {

std::string display_path(std::string const& path) {
  std::unique_ptr<gchar, decltype(&g_free)> const shown(g_filename_display_name(path.c_str()), &g_free);
  return shown.get();
}

}  // namespace storage
