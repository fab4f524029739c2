#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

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

// Writes all bytes into the file from `offset` on, through the operations in use; false with
// errno set when they fail, ENOSPC when the device takes nothing more.
bool write_all(int fd, std::string_view bytes, off_t offset = 0);

// Syncs `directory` (empty for the working one) after a rename into it, through the operations in
// use, so that a test sees it. The new content is in place once the rename is done; a directory
// that cannot be opened or synced (no read permission, a file system without directory sync)
// changes nothing about that.
void sync_directory(std::string const& directory);

}  // namespace storage
