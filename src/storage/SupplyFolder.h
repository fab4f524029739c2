#pragma once

#include <optional>
#include <string>

namespace storage {

// The folder of the file at `path`: all before its last "/" (kept), or empty for a bare name,
// which lies in the working directory.
std::string folder_of(std::string const& path);

// Makes `folder` and any missing folder above it, each for the user alone (mode 0700); folders
// already there stay as they are. Empty when the folder is there, else the folder that could
// not be made, ": " and a German reason.
[[nodiscard]] std::string make_private_folder(std::string const& folder);

// The folder that keeps the user from creating or replacing the file at `path`: its own folder,
// or the nearest one above that exists where its own is missing, when the user may not write
// there. nullopt when that folder can be written or cannot be looked at.
std::optional<std::string> unwritable_folder(std::string const& path);

}  // namespace storage
