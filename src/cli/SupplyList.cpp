#include "cli/SupplyList.h"

#include <algorithm>
#include <array>
#include <vector>

#include <glib.h>

#include "program/ExitCode.h"
#include "program/LoadFailure.h"
#include "storage/DisplayPath.h"
#include "supply/Lamp.h"

namespace cli {
namespace {

constexpr std::size_t kColumns = 6;
using Line = std::array<std::string, kColumns>;
enum class Align { Left, Right };
// Figures line up on their last digit, as in the window; texts on their first letter.
constexpr std::array<Align, kColumns> kAlignment = {Align::Left,  Align::Left, Align::Right,
                                                    Align::Right, Align::Left, Align::Left};
constexpr std::string_view kColumnGap = "  ";

std::string table_text(std::vector<Line> const& lines) {
  std::array<std::size_t, kColumns> widths{};
  for (Line const& line : lines) {
    for (std::size_t c = 0; c < kColumns; ++c) widths[c] = std::max(widths[c], character_count(line[c]));
  }
  std::string text;
  for (Line const& line : lines) {
    std::string row;
    for (std::size_t c = 0; c < kColumns; ++c) {
      std::string const padding(widths[c] - character_count(line[c]), ' ');
      if (c > 0) row += kColumnGap;
      row += kAlignment[c] == Align::Right ? padding + line[c] : line[c] + padding;
    }
    row.erase(row.find_last_not_of(' ') + 1);
    text += row + "\n";
  }
  return text;
}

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

std::string supply_list_text(program::OpenedSupply const& opened) {
  // The window shows the date line's text as it stands; an empty one means none was saved.
  std::string_view const saved_date = opened.values.LetztesDatum();
  std::string text = "Heutiges Datum: " + opened.today_text +
                     "   Speicherdatum: " + terminal_safe(saved_date.empty() ? "noch keines" : saved_date) +
                     "   Tage vergangen: " + std::to_string(opened.evaluation.days_passed) + "\n\n";
  if (opened.rows.empty()) {
    text += "Keine Medikamente eingetragen.\n";
  } else {
    std::vector<Line> lines = {{"Medikament", "Einnahme", "Vorrat", "Tage", "Datum", "Ampel"}};
    for (program::OpenedSupply::Row const& row : opened.rows) {
      lines.push_back({terminal_safe(row.name), row.dose, terminal_safe(row.figures.stock_text), row.figures.days_text,
                       row.figures.date_text, std::string(supply::lamp_word(row.figures.lamp))});
    }
    text += table_text(lines);
  }
  return text + "\nSpeichern: " + opened.evaluation.advice + "\n";
}

CommandOutput supply_list(program::OpenedSupply const& opened, std::string_view path) {
  if (!opened.loaded.file.is_read()) {
    return {program::ExitCode::UsageOrSupplyError,
            {},
            program::load_failure_text(opened.loaded, path, program::FailureReader::Terminal) + "\n"};
  }
  std::string warning = terminal_safe(supply::saved_date_warning(opened.fault, opened.values.LetztesDatum()));
  if (!warning.empty()) warning += "\n";
  return {program::ExitCode::Ok, supply_list_text(opened), std::move(warning)};
}

}  // namespace cli
