#include "cli/StandardError.h"

#include <cstddef>
#include <cstdio>

namespace cli {

std::string error_lines(std::string_view text) {
  std::string lines;
  while (!text.empty()) {
    std::size_t const end = text.find('\n');
    std::string_view const line = text.substr(0, end);
    lines.append(kProgramName).append(": ").append(line).append("\n");
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

void print_error(std::string_view text) { std::fputs(error_lines(text).c_str(), stderr); }

}  // namespace cli
