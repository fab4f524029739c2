#include "program/ProgramLocation.h"

#include <unistd.h>

#include <array>

namespace program {

std::string program_directory() {
  std::array<char, 4096> buffer{};
  ssize_t const length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) return {};
  std::string const path(buffer.data(), static_cast<std::size_t>(length));
  return path.substr(0, path.rfind('/') + 1);
}

}  // namespace program
