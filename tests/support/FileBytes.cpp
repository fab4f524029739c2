#include "support/FileBytes.h"

#include <fstream>
#include <sstream>

namespace testing_support {

std::string read_file(std::string const& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::string hex(std::string_view bytes) {
  std::string text;
  for (char const byte : bytes) {
    auto const value = static_cast<unsigned char>(byte);
    text += "0123456789abcdef"[value >> 4];
    text += "0123456789abcdef"[value & 0xF];
  }
  return text;
}

}  // namespace testing_support
