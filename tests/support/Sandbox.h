#pragma once

#include <string>
#include <string_view>

namespace testing_support {

// A temporary directory for one test, removed with everything in it when the test ends.
class Sandbox {
 public:
  Sandbox();
  ~Sandbox();
  Sandbox(Sandbox const&) = delete;
  Sandbox& operator=(Sandbox const&) = delete;

  // The directory with a trailing separator.
  std::string const& dir() const { return dir_; }
  std::string path(std::string_view name) const { return dir_ + std::string(name); }

  void write(std::string_view name, std::string_view content) const;
  std::string read(std::string_view name) const;
  bool exists(std::string_view name) const;
  // Names in the directory, sorted.
  std::string listing() const;

 private:
  std::string dir_;
};

}  // namespace testing_support
