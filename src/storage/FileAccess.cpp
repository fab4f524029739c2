#include "storage/FileAccess.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "storage/SupplyFolder.h"
#include "storage/SystemReason.h"
#include "storage/TextDecoding.h"

namespace storage::file_access {
namespace {

// Short enough that a lock let go is taken soon, long enough not to keep a processor busy.
constexpr std::chrono::milliseconds kLockRetryPause{3};

constexpr int kMaxSymlinkHops = 40;

}  // namespace

OpenedFile open_regular_file(std::string const& path, std::size_t most_bytes) {
  OpenedFile opened;
  auto const fail = [&opened](FileState::Kind kind, std::string reason) {
    opened.state = {kind, std::move(reason)};
    return std::move(opened);
  };
  auto const fail_with = [&fail](int error) {
    return fail(error == ENOENT ? FileState::Kind::Missing : FileState::Kind::Unreadable, system_reason(error));
  };
  auto const unsuitable = [most_bytes](struct stat const& status) -> std::optional<std::string> {
    if (S_ISDIR(status.st_mode)) return system_reason(EISDIR);
    if (!S_ISREG(status.st_mode)) return kNotARegularFile;
    if (static_cast<std::size_t>(status.st_size) > most_bytes) return too_large_reason();
    return std::nullopt;
  };

  // Looked at before opening: opening a FIFO or a device can block or act on the device.
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return fail_with(errno);
  if (auto const reason = unsuitable(status)) return fail(FileState::Kind::Unreadable, *reason);

  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file.valid()) return fail_with(errno);
  // The name may have been given to something else in between.
  if (::fstat(file.get(), &opened.status) != 0) return fail_with(errno);
  if (auto const reason = unsuitable(opened.status)) return fail(FileState::Kind::Unreadable, *reason);
  opened.state = FileState::read();
  opened.file = std::move(file);
  return opened;
}

int lock_until(int fd, int operation, Deadline deadline) {
  for (;;) {
    if (::flock(fd, operation | LOCK_NB) == 0) return 0;
    int const error = errno;
    if (error == EINTR) continue;
    if (error != EWOULDBLOCK) return error;
    auto const now = std::chrono::steady_clock::now();
    if (now >= deadline) return EWOULDBLOCK;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kLockRetryPause, deadline - now));
  }
}

std::string lock_failure_reason(int error) { return error == EWOULDBLOCK ? in_use_reason() : system_reason(error); }

OpenedFile open_locked(std::string const& path, std::function<OpenedFile()> const& open, Locking const& locking,
                       Deadline deadline) {
  auto const look = locking.through_links ? ::stat : ::lstat;
  for (;;) {
    OpenedFile opened = open();
    if (!opened.state.is_read()) return opened;
    if (int const error = lock_until(opened.file.get(), locking.operation, deadline); error != 0) {
      return {FileState::unreadable(error == EWOULDBLOCK ? locking.in_use : system_reason(error)), {}, {}};
    }
    struct stat now {};
    if (look(path.c_str(), &now) == 0 && same_file(now, opened.status)) return opened;
    if (std::chrono::steady_clock::now() >= deadline) return {FileState::unreadable(locking.in_use), {}, {}};
  }
}

WholeFile read_at_most(int fd, std::size_t limit, off_t offset) {
  struct stat status {};
  std::size_t const expected =
      ::fstat(fd, &status) == 0 && status.st_size > offset ? static_cast<std::size_t>(status.st_size - offset) : 0;
  // One byte beyond the size looked at tells a file that grew since.
  std::string bytes(std::min(expected + 1, limit), '\0');
  std::size_t length = 0;
  for (;;) {
    if (length == bytes.size()) {
      if (length == limit) break;
      bytes.resize(std::min(2 * length, limit));
    }
    ssize_t const got = ::pread(fd, bytes.data() + length, bytes.size() - length, offset + static_cast<off_t>(length));
    if (got < 0) {
      if (errno == EINTR) continue;
      return {FileState::unreadable(system_reason(errno)), {}};
    }
    if (got == 0) break;
    length += static_cast<std::size_t>(got);
  }
  bytes.resize(length);
  return {FileState::read(), std::move(bytes)};
}

WholeFile read_whole(int fd) {
  // One byte beyond the limit tells a file that grew since it was looked at.
  WholeFile whole = read_at_most(fd, kMaxSupplyFileSize + 1);
  if (whole.state.is_read() && whole.bytes.size() > kMaxSupplyFileSize)
    return {FileState::unreadable(too_large_reason()), {}};
  return whole;
}

LinkTarget resolve_links(std::string path) {
  for (int hop = 0; hop < kMaxSymlinkHops; ++hop) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return {std::move(path), 0};
    std::vector<char> link(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 255) + 1);
    ssize_t const length = ::readlink(path.c_str(), link.data(), link.size());
    if (length < 0) return {{}, errno};
    std::string const pointed(link.data(), static_cast<std::size_t>(length));
    path = pointed.starts_with('/') ? pointed : folder_of(path).append(pointed);
  }
  return {{}, ELOOP};
}

CurrentFile lock_current_file(std::string const& target, Deadline deadline) {
  CurrentFile current;
  auto const fail = [&current](FileState state) {
    current.state = std::move(state);
    return std::move(current);
  };
  OpenedFile opened = open_locked(
      target, [&target] { return open_regular_file(target); }, {LOCK_EX, true, in_use_reason()}, deadline);
  if (!opened.state.is_read()) return fail(std::move(opened.state));
  if (::fstat(opened.file.get(), &current.status) != 0) return fail(FileState::unreadable(system_reason(errno)));
  WholeFile whole = read_whole(opened.file.get());
  if (!whole.state.is_read()) return fail(std::move(whole.state));
  // What LoadSupplyFile cannot read is never saved over, as if it could not be opened.
  if (FileText const text = file_text(whole.bytes); !text.readable) return fail(FileState::unreadable(text.reason));
  current.state = FileState::read();
  current.bytes = std::move(whole.bytes);
  current.file = std::move(opened.file);
  return current;
}

}  // namespace storage::file_access
