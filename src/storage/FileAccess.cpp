#include "storage/FileAccess.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <thread>
#include <vector>

#include "storage/SupplyFile.h"
#include "storage/SupplyFolder.h"
#include "storage/SystemReason.h"
#include "storage/TextDecoding.h"

namespace storage::file_access {
namespace {

// Short enough that a lock let go is taken soon, long enough not to keep a processor busy.
constexpr std::chrono::milliseconds kLockRetryPause{3};

constexpr int kMaxSymlinkHops = 40;

}  // namespace

OpenedFile open_regular_file(std::string const& path) {
  OpenedFile opened;
  auto const fail = [&opened](OpenedFile::Outcome outcome, std::string reason) {
    opened.outcome = outcome;
    opened.reason = std::move(reason);
    return std::move(opened);
  };
  auto const fail_with = [&fail](int error) {
    return fail(error == ENOENT ? OpenedFile::Outcome::Missing : OpenedFile::Outcome::Unreadable, system_reason(error));
  };
  auto const unsuitable = [](struct stat const& status) -> std::optional<std::string> {
    if (S_ISDIR(status.st_mode)) return system_reason(EISDIR);
    if (!S_ISREG(status.st_mode)) return kNotARegularFile;
    if (static_cast<std::size_t>(status.st_size) > kMaxSupplyFileSize) return kTooLarge;
    return std::nullopt;
  };

  // Looked at before opening: opening a FIFO or a device can block or act on the device.
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return fail_with(errno);
  if (auto const reason = unsuitable(status)) return fail(OpenedFile::Outcome::Unreadable, *reason);

  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file.valid()) return fail_with(errno);
  // The name may have been given to something else in between.
  if (::fstat(file.get(), &opened.status) != 0) return fail_with(errno);
  if (auto const reason = unsuitable(opened.status)) return fail(OpenedFile::Outcome::Unreadable, *reason);
  opened.outcome = OpenedFile::Outcome::Opened;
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

bool read_whole(int fd, std::string& bytes, std::string& reason) {
  // One byte beyond the limit tells a file that grew since it was looked at.
  std::size_t constexpr kLimit = kMaxSupplyFileSize + 1;
  struct stat status {};
  std::size_t const expected = ::fstat(fd, &status) == 0 ? static_cast<std::size_t>(status.st_size) : 0;
  bytes.resize(std::min(expected + 1, kLimit));
  std::size_t length = 0;
  for (;;) {
    if (length == bytes.size()) {
      if (length == kLimit) break;
      bytes.resize(std::min(2 * length, kLimit));
    }
    ssize_t const got = ::pread(fd, bytes.data() + length, bytes.size() - length, static_cast<off_t>(length));
    if (got < 0) {
      if (errno == EINTR) continue;
      reason = system_reason(errno);
      return false;
    }
    if (got == 0) break;
    length += static_cast<std::size_t>(got);
  }
  if (length > kMaxSupplyFileSize) {
    reason = kTooLarge;
    return false;
  }
  bytes.resize(length);
  return true;
}

bool resolve_links(std::string path, std::string& target, int& error) {
  for (int hop = 0; hop < kMaxSymlinkHops; ++hop) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
      target = path;
      return true;
    }
    std::vector<char> link(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 255) + 1);
    ssize_t const length = ::readlink(path.c_str(), link.data(), link.size());
    if (length < 0) {
      error = errno;
      return false;
    }
    std::string const pointed(link.data(), static_cast<std::size_t>(length));
    path = pointed.starts_with('/') ? pointed : folder_of(path).append(pointed);
  }
  error = ELOOP;
  return false;
}

CurrentFile lock_current_file(std::string const& target, Deadline deadline) {
  CurrentFile current;
  // Each round lost to a new file at the name means another save has finished.
  for (;;) {
    OpenedFile opened = open_regular_file(target);
    if (opened.outcome != OpenedFile::Outcome::Opened) {
      current.state =
          opened.outcome == OpenedFile::Outcome::Missing ? CurrentFile::State::Missing : CurrentFile::State::Unreadable;
      current.reason = std::move(opened.reason);
      return current;
    }
    if (int const error = lock_until(opened.file.get(), LOCK_EX, deadline); error != 0) {
      current.state = CurrentFile::State::Unreadable;
      current.reason = lock_failure_reason(error);
      return current;
    }
    // Another save may have put a new file at the name while we waited for the lock.
    struct stat now {};
    if (::stat(target.c_str(), &now) != 0 || !same_file(now, opened.status)) continue;
    if (::fstat(opened.file.get(), &current.status) != 0 ||
        !read_whole(opened.file.get(), current.bytes, current.reason)) {
      if (current.reason.empty()) current.reason = system_reason(errno);
      current.state = CurrentFile::State::Unreadable;
      return current;
    }
    // What LoadSupplyFile cannot read is never saved over, as if it could not be opened.
    if (FileText const text = file_text(current.bytes); !text.readable) {
      current.state = CurrentFile::State::Unreadable;
      current.reason = text.reason;
      return current;
    }
    current.state = CurrentFile::State::Contents;
    current.file = std::move(opened.file);
    return current;
  }
}

}  // namespace storage::file_access
