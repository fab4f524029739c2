#pragma once

#include <string>

namespace storage {

// A path as text to show: a file name may hold any bytes, a message box only valid UTF-8.
std::string display_path(std::string const& path);

}  // namespace storage
