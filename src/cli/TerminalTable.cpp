#include "cli/TerminalTable.h"

#include <glib.h>

#include <algorithm>

namespace cli {
namespace {

constexpr std::string_view kColumnGap = "  ";
constexpr std::string_view kReplacement = "\uFFFD";

bool steers_terminal(gunichar c) {
  if (c < 0x20 && c != '\n') return true;
  if (c >= 0x7F && c <= 0x9F) return true;
  // ALM, LRM, RLM, the embeddings and overrides, and the isolates.
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

std::string terminal_safe(std::string_view utf8) {
  std::string safe;
  safe.reserve(utf8.size());
  char const* position = utf8.data();
  char const* const end = position + utf8.size();
  while (position < end) {
    // The reader hands on valid UTF-8 only; a broken sequence is shown as one character anyway.
    gunichar const c = g_utf8_get_char_validated(position, end - position);
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
      safe += kReplacement;
      ++position;
      continue;
    }
    char const* const next = g_utf8_next_char(position);
    if (steers_terminal(c)) {
      safe += kReplacement;
    } else {
      safe.append(position, next);
    }
    position = next;
  }
  return safe;
}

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
