#pragma once

#include <sys/types.h>

namespace storage {

// The system calls a save makes that no test can make fail for real on every machine (a full
// disk, a failing fsync or rename). Tests may replace them; the program never does.
struct FileOperations {
  ssize_t (*write)(int fd, void const* bytes, size_t count);
  int (*fsync)(int fd);
  int (*rename)(char const* from, char const* to);
};

// The operations in use; the system's own unless a test replaced them.
FileOperations& file_operations();

}  // namespace storage
