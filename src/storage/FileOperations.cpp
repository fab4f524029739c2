#include "storage/FileOperations.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "storage/FileDescriptor.h"

namespace storage {

FileOperations& file_operations() {
  static FileOperations operations{::write, ::fsync, ::rename};
  return operations;
}

bool write_all(int fd, std::string_view bytes, off_t offset) {
  if (::lseek(fd, offset, SEEK_SET) != offset) return false;
  while (!bytes.empty()) {
    ssize_t const written = file_operations().write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (written == 0) {  // no progress and no error: the device takes nothing more
      errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

void sync_directory(std::string const& directory) {
  FileDescriptor dir(::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.valid()) (void)file_operations().fsync(dir.get());
}

}  // namespace storage
