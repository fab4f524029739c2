#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Text for a terminal: tables in columns.
namespace cli {

// The number of characters in UTF-8 text.
std::size_t character_count(std::string_view utf8);

// Figures line up on their last digit, as in the window; texts on their first letter.
enum class Align { Left, Right };

// `lines` as a table whose columns are aligned by characters (not bytes), two blanks apart,
// without trailing blanks; every line has one text per entry of `alignment`.
std::string table_text(std::vector<std::vector<std::string>> const& lines, std::vector<Align> const& alignment);

}  // namespace cli
