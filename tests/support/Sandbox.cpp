#include "support/Sandbox.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "support/FileBytes.h"

namespace testing_support {

Sandbox::Sandbox() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tabletten-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  ::chmod(pattern.c_str(), 0777);  // open to the unprivileged child of permission tests
  dir_ = pattern + "/";
}

Sandbox::~Sandbox() {
  std::error_code ignored;
  // Make read-only leftovers removable again before removing them.
  for (auto const& entry : std::filesystem::recursive_directory_iterator(dir_, ignored)) {
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ignored);
  }
  std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(dir_, ignored);
}

void Sandbox::write(std::string_view name, std::string_view content) const {
  std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out) throw std::runtime_error("cannot write " + path(name));
}

std::string Sandbox::read(std::string_view name) const { return read_file(path(name)); }

bool Sandbox::exists(std::string_view name) const {
  struct stat status {};
  return ::lstat(path(name).c_str(), &status) == 0;
}

std::string Sandbox::listing() const {
  std::vector<std::string> names;
  for (auto const& entry : std::filesystem::directory_iterator(dir_)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  std::string joined;
  for (auto const& name : names) joined += name + " ";
  return joined;
}

}  // namespace testing_support
