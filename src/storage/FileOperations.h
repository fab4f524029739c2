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

// Puts other operations in use for its own lifetime and then the ones it found, so a test that
// fails or throws half-way cannot leave a fault in place for the next.
class ReplacedFileOperations {
 public:
  explicit ReplacedFileOperations(FileOperations const& replacement) : found_(file_operations()) {
    file_operations() = replacement;
  }
  ~ReplacedFileOperations() { file_operations() = found_; }
  ReplacedFileOperations(ReplacedFileOperations const&) = delete;
  ReplacedFileOperations& operator=(ReplacedFileOperations const&) = delete;

 private:
  FileOperations found_;
};

}  // namespace storage
