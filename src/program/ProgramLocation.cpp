/*
 * Reads the link to the running program and cuts the directory from that path.
 */
#include "program/ProgramLocation.h"

#include <unistd.h>

#include <array>

namespace program {

std::string program_file() {
  std::array<char, 4096> buffer{};
  ssize_t const length = ::readlink(kRunningProgram, buffer.data(), buffer.size());
  // readlink truncates silently, so a full buffer counts as failure too.
  if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) return {};
  return {buffer.data(), static_cast<std::size_t>(length)};
}

std::string program_directory() {
  std::string const path = program_file();
  if (path.empty()) return {};
  // "/a/b" gives "/a/".
  return path.substr(0, path.rfind('/') + 1);
}

}  // namespace program
