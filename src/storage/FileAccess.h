#pragma once

#include <sys/stat.h>

#include <chrono>
#include <string>

#include "storage/FileDescriptor.h"

// What reading and saving the supply file share: opening it without blocking, locking it for a
// short while at most, and reading it whole within the size a supply file can have.
namespace storage::file_access {

// Reasons of our own, in German like the system's.
inline constexpr char const* kNotARegularFile = "Keine gewöhnliche Datei";
inline constexpr char const* kTooLarge = "Die Datei ist größer als 1 MiB";
inline constexpr char const* kInUse = "Tabletten.ini wird gerade von einem anderen Programm benutzt";

// How long a reading or a save waits for another process to let go of the file: the window
// waits with it, so a program holding the lock for long must not hold the window too.
inline constexpr std::chrono::milliseconds kLockWait{2000};
using Deadline = std::chrono::steady_clock::time_point;

struct OpenedFile {
  enum class Outcome { Opened, Missing, Unreadable };
  Outcome outcome = Outcome::Missing;
  FileDescriptor file;    // open for reading when Opened
  struct stat status {};  // of the open file when Opened
  std::string reason;     // German, when not Opened
};

// Opens a regular file of at most kMaxSupplyFileSize bytes for reading. Anything else (a FIFO,
// a device, a directory) is not even opened, so nothing can block or read without end.
OpenedFile open_regular_file(std::string const& path);

// Takes the flock `operation` (LOCK_SH or LOCK_EX) on `fd`, trying without blocking every few
// milliseconds up to `deadline`. 0 once held; EWOULDBLOCK when others held it until then; else
// the error number.
int lock_until(int fd, int operation, Deadline deadline);

// The German reason for an error of lock_until.
std::string lock_failure_reason(int error);

// Reads the whole file from its start; false with a German reason on a read error or when it
// has grown beyond kMaxSupplyFileSize.
bool read_whole(int fd, std::string& bytes, std::string& reason);

}  // namespace storage::file_access
