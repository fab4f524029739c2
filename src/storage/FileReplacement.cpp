#include "storage/FileReplacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "storage/FileAttributes.h"
#include "storage/FileDescriptor.h"
#include "storage/FileOperations.h"
#include "storage/SupplyFolder.h"
#include "storage/TemporaryFile.h"

namespace storage {
namespace {

using file_access::CurrentFile;

WriteOutcome failed(int error) { return {false, error}; }

}  // namespace

std::optional<WriteOutcome> replace_atomically(std::string const& target, CurrentFile const& current,
                                               std::string_view content, file_access::Deadline deadline) {
  if (current.status.st_nlink != 1) return std::nullopt;  // a new file would split the hard links
  TemporaryFile temporary(target, deadline);
  if (!temporary.valid()) return std::nullopt;  // for one, a directory we may not write to
  if (!carry_over(current.file.get(), current.status, temporary.fd())) return std::nullopt;
  if (!write_all(temporary.fd(), content)) return failed(errno);
  if (file_operations().fsync(temporary.fd()) != 0) return failed(errno);
  if (file_operations().rename(temporary.path().c_str(), target.c_str()) != 0) return failed(errno);
  temporary.release();
  sync_directory(folder_of(target));
  return WriteOutcome{};
}

WriteOutcome write_in_place(std::string const& target, CurrentFile const& current, std::string_view content) {
  FileDescriptor file(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file.valid()) return failed(errno);
  struct stat opened {};
  if (::fstat(file.get(), &opened) != 0) return failed(errno);
  if (!file_access::same_file(opened, current.status)) return failed(EAGAIN);

  std::string padded(content);
  if (current.bytes.size() > padded.size()) {
    padded.append(current.bytes.size() - padded.size(), '\n');
  } else if (::fallocate(file.get(), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(padded.size())) != 0 &&
             errno == ENOSPC) {
    return failed(ENOSPC);  // found out before the first byte changed
  }
  if (!write_all(file.get(), padded) || file_operations().fsync(file.get()) != 0) {
    int const error = errno;
    // Put back what was there, as well as the failing device allows; the save has failed
    // either way and reports the first error.
    [[maybe_unused]] bool const restored =
        write_all(file.get(), current.bytes) && ::ftruncate(file.get(), static_cast<off_t>(current.bytes.size())) == 0;
    return failed(error);
  }
  // The new content is in place now; cutting off the padding only tidies up.
  if (::ftruncate(file.get(), static_cast<off_t>(content.size())) == 0) (void)file_operations().fsync(file.get());
  return {};
}

std::optional<WriteOutcome> create_new(std::string const& target, std::string_view content,
                                       file_access::Deadline deadline) {
  TemporaryFile temporary(target, deadline);
  if (!temporary.valid()) return failed(temporary.error());
  mode_t const mask = ::umask(0);
  ::umask(mask);
  if (::fchmod(temporary.fd(), 0666 & ~mask) != 0) return failed(errno);
  if (!write_all(temporary.fd(), content)) return failed(errno);
  if (file_operations().fsync(temporary.fd()) != 0) return failed(errno);
  if (::link(temporary.path().c_str(), target.c_str()) != 0) {
    if (errno == EEXIST) return std::nullopt;
    // A file system without hard links: the name is taken by a rename instead.
    if (file_operations().rename(temporary.path().c_str(), target.c_str()) != 0) return failed(errno);
    temporary.release();
  }
  temporary.discard();
  sync_directory(folder_of(target));
  return WriteOutcome{};
}

}  // namespace storage
