#include "program/UserFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace program {

std::string as_folder(std::string_view path) {
  std::string folder(path);
  while (folder.ends_with('/')) folder.pop_back();
  return folder + "/";
}

std::optional<std::string> home_folder() {
  char const* const home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return home;
  long const suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : std::size_t{16384});
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr) {
    return std::nullopt;
  }
  return std::string(found->pw_dir);
}

}  // namespace program
