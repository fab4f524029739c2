#include "storage/WholeFileWrite.h"

#include <glib.h>

#include <array>
#include <cerrno>

#include "handles/GLibPtr.h"

namespace storage {
namespace {

// The error number that GLib names by `code`, so that the reason reads as every other one the
// program gives; EIO where it names none.
int error_number(int code) {
  static constexpr std::array kNumbers{EEXIST, EISDIR,  EACCES, ENAMETOOLONG, ENOENT, ENOTDIR, ENXIO,  ENODEV,
                                       EROFS,  ETXTBSY, EFAULT, ELOOP,        ENOSPC, ENOMEM,  EMFILE, ENFILE,
                                       EBADF,  EINVAL,  EPIPE,  EAGAIN,       EINTR,  EIO,     EPERM,  ENOSYS};
  for (int const number : kNumbers) {
    if (g_file_error_from_errno(number) == code) return number;
  }
  return EIO;
}

}  // namespace

int write_whole_file(std::string const& path, std::string_view bytes, mode_t mode) {
  GError* raw_error = nullptr;
  if (g_file_set_contents_full(
          path.c_str(), bytes.data(), static_cast<gssize>(bytes.size()),
          static_cast<GFileSetContentsFlags>(G_FILE_SET_CONTENTS_CONSISTENT | G_FILE_SET_CONTENTS_DURABLE),
          static_cast<int>(mode), &raw_error) != FALSE) {
    return 0;
  }
  handles::GErrorPtr const error(raw_error);
  return error->domain == G_FILE_ERROR ? error_number(error->code) : EIO;
}

}  // namespace storage
