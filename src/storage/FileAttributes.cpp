#include "storage/FileAttributes.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

namespace storage {
namespace {

std::vector<std::string> attribute_names(int fd) {
  for (;;) {
    ssize_t const size = ::flistxattr(fd, nullptr, 0);
    if (size <= 0) return {};  // none, or a file system without them
    std::string list(static_cast<std::size_t>(size), '\0');
    ssize_t const got = ::flistxattr(fd, list.data(), list.size());
    if (got < 0) {
      if (errno == ERANGE) continue;  // grew in between
      return {};
    }
    std::vector<std::string> names;
    for (std::size_t start = 0; start < static_cast<std::size_t>(got);) {
      std::size_t const end = list.find('\0', start);
      names.push_back(list.substr(start, end - start));
      start = end + 1;
    }
    return names;
  }
}

std::optional<std::string> attribute_value(int fd, std::string const& name) {
  for (;;) {
    ssize_t const size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
    if (size < 0) return std::nullopt;
    std::string value(static_cast<std::size_t>(size), '\0');
    ssize_t const got = ::fgetxattr(fd, name.c_str(), value.data(), value.size());
    if (got >= 0) {
      value.resize(static_cast<std::size_t>(got));
      return value;
    }
    if (errno != ERANGE) return std::nullopt;
  }
}

}  // namespace

bool carry_over(int old_file, struct stat const& old_status, int new_file) {
  struct stat created {};
  if (::fstat(new_file, &created) != 0) return false;
  if ((created.st_uid != old_status.st_uid || created.st_gid != old_status.st_gid) &&
      ::fchown(new_file, old_status.st_uid, old_status.st_gid) != 0) {
    return false;
  }
  std::vector<std::string> const old_names = attribute_names(old_file);
  // The directory may have given the new file attributes of its own, a default ACL among them.
  for (std::string const& name : attribute_names(new_file)) {
    if (std::find(old_names.begin(), old_names.end(), name) == old_names.end() &&
        ::fremovexattr(new_file, name.c_str()) != 0) {
      return false;
    }
  }
  for (std::string const& name : old_names) {
    std::optional<std::string> const value = attribute_value(old_file, name);
    if (!value || ::fsetxattr(new_file, name.c_str(), value->data(), value->size(), 0) != 0) return false;
  }
  // Last: a change of owner clears the set-id bits, and an ACL sets the group bits.
  return ::fchmod(new_file, old_status.st_mode & 07777) == 0;
}

}  // namespace storage
