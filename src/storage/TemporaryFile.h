#pragma once

#include <string>

#include "storage/FileAccess.h"
#include "storage/FileDescriptor.h"

namespace storage {

// A new file of our own beside a save's target, named "." + the target's name + ".tmp-" and six
// random characters, and locked for as long as it is open, so that the clean-up of another
// save never takes it for a crash's leftover. Removed when it goes, unless released.
class TemporaryFile {
 public:
  // Removes the leftovers of killed saves beside `target`, then creates the file; check valid().
  // Only another save's clean-up, looking whether a temporary file is abandoned, takes the lock
  // of a new one, and that for a moment; `deadline` is the save's.
  TemporaryFile(std::string const& target, file_access::Deadline deadline);
  ~TemporaryFile() { discard(); }
  TemporaryFile(TemporaryFile const&) = delete;
  TemporaryFile& operator=(TemporaryFile const&) = delete;

  [[nodiscard]] bool valid() const { return file_.valid(); }
  // The error number when not valid.
  [[nodiscard]] int error() const { return error_; }
  [[nodiscard]] int fd() const { return file_.get(); }
  [[nodiscard]] std::string const& path() const { return path_; }

  // The name now belongs to the target; nothing is left to remove.
  void release();
  // Removes the file now.
  void discard();

 private:
  std::string path_;
  FileDescriptor file_;
  int error_ = 0;
};

}  // namespace storage
