#include "cli/TerminalTable.h"

#include <algorithm>

namespace cli {
namespace {

constexpr std::string_view kColumnGap = "  ";

}  // namespace

std::size_t character_count(std::string_view utf8) {
  // Every character has one byte that is no continuation byte (10xxxxxx).
  return static_cast<std::size_t>(std::count_if(
      utf8.begin(), utf8.end(), [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0U) != 0x80U; }));
}

std::string table_text(std::vector<std::vector<std::string>> const& lines, std::vector<Align> const& alignment) {
  std::size_t const columns = alignment.size();
  std::vector<std::size_t> widths(columns, 0);
  for (std::vector<std::string> const& line : lines) {
    for (std::size_t c = 0; c < columns; ++c) widths[c] = std::max(widths[c], character_count(line.at(c)));
  }
  std::string text;
  for (std::vector<std::string> const& line : lines) {
    std::string row;
    for (std::size_t c = 0; c < columns; ++c) {
      std::string const padding(widths[c] - character_count(line[c]), ' ');
      if (c > 0) row += kColumnGap;
      row += alignment[c] == Align::Right ? padding + line[c] : line[c] + padding;
    }
    row.erase(row.find_last_not_of(' ') + 1);
    text += row + "\n";
  }
  return text;
}

}  // namespace cli
