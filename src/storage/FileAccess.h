#pragma once

#include <sys/stat.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

#include "storage/FileDescriptor.h"
#include "storage/FileState.h"
#include "storage/LockWait.h"
#include "supply/SupplyFileName.h"

// What reading and saving the supply file share: opening it without blocking, locking it for a
// short while at most, and reading it whole within the size a supply file can have; and for a
// save, the file its path leads to, held as it is when the save begins.
namespace storage {

// A supply file holds 41 short lines; anything larger is no supply file, and reading it whole
// would only tie up the window.
inline constexpr std::size_t kMaxSupplyFileMiB = 1;
inline constexpr std::size_t kMaxSupplyFileSize = kMaxSupplyFileMiB << 20;

}  // namespace storage

namespace storage::file_access {

// Whether two states are of one file: links to it, or its name before and after a change.
inline bool same_file(struct stat const& a, struct stat const& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Reasons of our own, in German like the system's.
inline constexpr char const* kNotARegularFile = "Keine gewöhnliche Datei";
inline std::string too_large_reason() {
  return "Die Datei ist größer als " + std::to_string(kMaxSupplyFileMiB) + " MiB";
}
inline std::string in_use_reason() {
  return supply::with_supply_file_name(" wird gerade von einem anderen Programm benutzt");
}

using Deadline = std::chrono::steady_clock::time_point;

struct OpenedFile {
  FileState state;        // Read: open, for its bytes to be read
  FileDescriptor file;    // open for reading, when Read
  struct stat status {};  // of the open file, when Read
};

// Opens a regular file of at most `most_bytes` bytes for reading. Anything else (a FIFO, a
// device, a directory) is not even opened, so nothing can block or read without end.
OpenedFile open_regular_file(std::string const& path, std::size_t most_bytes = kMaxSupplyFileSize);

// Takes the flock `operation` (LOCK_SH or LOCK_EX) on `fd`, trying without blocking every few
// milliseconds up to `deadline`. 0 once held; EWOULDBLOCK when others held it until then; else
// the error number.
[[nodiscard]] int lock_until(int fd, int operation, Deadline deadline);

// The German reason for an error of lock_until.
std::string lock_failure_reason(int error);

// How a file is locked by open_locked.
struct Locking {
  int operation = 0;   // LOCK_SH or LOCK_EX
  bool through_links;  // whether the name may be a symbolic link to the file
  std::string in_use;  // the reason when others hold the lock until the deadline
};

// Opens the file at `path` by `open` and takes its lock, waiting for other holders until
// `deadline` at most. A replacement that put a new file at the name, or a removal, while we
// waited sends us round again, so that what is locked is the file the name leads to.
OpenedFile open_locked(std::string const& path, std::function<OpenedFile()> const& open, Locking const& locking,
                       Deadline deadline);

struct WholeFile {
  FileState state;
  std::string bytes;  // when Read
};

// Reads the file from `offset` up to its end, but `limit` bytes at most; Unreadable on a read
// error.
WholeFile read_at_most(int fd, std::size_t limit, off_t offset = 0);

// Reads the whole file from its start; Unreadable on a read error or when it has grown beyond
// kMaxSupplyFileSize.
WholeFile read_whole(int fd);

struct LinkTarget {
  std::string path;  // the name a save replaces, when no error
  int error = 0;     // the error number when a link cannot be read
};

// Follows symbolic links from `path` to the name a save replaces, which need not exist; a link
// that leads to itself or on for too long is an error (ELOOP).
LinkTarget resolve_links(std::string path);

// The file at a save's target, open and locked against other saves, as it is now.
struct CurrentFile {
  FileState state;
  FileDescriptor file;  // holds the exclusive lock, when Read
  struct stat status {};
  std::string bytes;  // when Read
};

// Opens the file at `target` and takes its exclusive lock, waiting for other holders until
// `deadline` at most: a reading holds it for a moment, another save for as long as it writes.
// Anything a reading cannot read (a NUL byte, broken UTF-16) is Unreadable too, so no save
// writes over it.
CurrentFile lock_current_file(std::string const& target, Deadline deadline);

}  // namespace storage::file_access
