#include "storage/SupplyFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "storage/DisplayPath.h"
#include "storage/SystemReason.h"

namespace storage {
namespace {

constexpr mode_t kPrivateFolderMode = 0700;

// The folder above `folder` (which ends with "/"), with its "/"; empty above the root or a
// relative path's first name.
std::string parent_of(std::string const& folder) {
  std::string const trimmed = folder.substr(0, folder.find_last_not_of('/') + 1);
  return folder_of(trimmed);
}

// "/a/b/" as "/a/b", as a user names a folder; the root stays "/".
std::string without_end(std::string const& folder) {
  return folder.size() > 1 && folder.ends_with('/') ? folder.substr(0, folder.size() - 1) : folder;
}

}  // namespace

std::string folder_of(std::string const& path) {
  std::size_t const slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string make_private_folder(std::string const& folder) {
  std::string const ended = folder.ends_with('/') ? folder : folder + "/";
  // Each prefix up to a "/" is one folder; the root and folders already there are passed by.
  for (std::size_t end = ended.find('/', 1); end != std::string::npos; end = ended.find('/', end + 1)) {
    std::string const prefix = ended.substr(0, end);
    if (::mkdir(prefix.c_str(), kPrivateFolderMode) != 0) {
      int const error = errno;
      if (error == EEXIST) continue;
      return display_path(prefix) + ": " + system_reason(error);
    }
    // The umask may take more than the group's and others' bits; the user keeps all of them.
    ::chmod(prefix.c_str(), kPrivateFolderMode);
  }
  return {};
}

std::optional<std::string> unwritable_folder(std::string const& path) {
  std::string folder = folder_of(path);
  for (;;) {
    std::string const looked_at = folder.empty() ? "." : folder;
    if (::access(looked_at.c_str(), W_OK) == 0) return std::nullopt;
    if (errno == EACCES || errno == EROFS || errno == EPERM) return without_end(looked_at);
    if (errno != ENOENT || folder.empty() || folder == "/") return std::nullopt;
    folder = parent_of(folder);
  }
}

}  // namespace storage
