#pragma once

#include <optional>
#include <string>
#include <string_view>

// The folders of the user the process runs as, as the XDG base-directory rules name them.
namespace program {

// Only an absolute path names a folder; the XDG rules pass over any other.
inline bool is_absolute(std::optional<std::string_view> path) { return path && path->starts_with('/'); }

// "/a/b/" and "/a/b" alike as "/a/b/".
std::string as_folder(std::string_view path);

// The user's home: $HOME, or the password database's when HOME is unset or empty, as a process
// started by a service finds it; nullopt when neither tells.
std::optional<std::string> home_folder();

}  // namespace program
