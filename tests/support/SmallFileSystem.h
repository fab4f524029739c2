#pragma once

#include <cstddef>
#include <string>

namespace testing_support {

// A tiny file system of its own (tmpfs) where the machine allows mounting one, for a full disk:
// a process running as root, or as another user while keeping root as its saved user id.
class SmallFileSystem {
 public:
  explicit SmallFileSystem(std::size_t bytes);
  ~SmallFileSystem();
  SmallFileSystem(SmallFileSystem const&) = delete;
  SmallFileSystem& operator=(SmallFileSystem const&) = delete;

  bool mounted() const { return mounted_; }
  // The mount point with a trailing separator.
  std::string const& dir() const { return dir_; }
  // Writes a file that takes all space left.
  void fill() const;

 private:
  std::string dir_;
  bool mounted_ = false;
};

}  // namespace testing_support
