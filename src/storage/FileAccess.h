#pragma once

#include <sys/stat.h>

#include <string>

#include "storage/FileDescriptor.h"

// What reading and saving the supply file share: opening it without blocking, and reading it
// whole within the size a supply file can have.
namespace storage::file_access {

// Reasons of our own, in German like the system's.
inline constexpr char const* kNotARegularFile = "Keine gewöhnliche Datei";
inline constexpr char const* kTooLarge = "Die Datei ist größer als 1 MiB";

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

// Reads the whole file from its start; false with a German reason on a read error or when it
// has grown beyond kMaxSupplyFileSize.
bool read_whole(int fd, std::string& bytes, std::string& reason);

}  // namespace storage::file_access
