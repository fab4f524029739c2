#pragma once

#include <string>
#include <string_view>

namespace cli {

// The program's name as it is installed and called, which starts every line on standard error.
inline constexpr std::string_view kProgramName = "tabletten";

// `text` as it goes to standard error: every line starts with "tabletten: " and ends with a line
// end; nothing for an empty text.
std::string error_lines(std::string_view text);

// Writes error_lines(text) to standard error.
void print_error(std::string_view text);

}  // namespace cli
