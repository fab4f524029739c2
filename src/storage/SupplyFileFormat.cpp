#include "storage/SupplyFileFormat.h"

#include <cstring>

#include "storage/TextDecoding.h"
#include "supply/DoseText.h"
#include "supply/Planning.h"

namespace storage {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool is_row_key(std::size_t key) { return key != kDateKey && key != kOrderForKey; }

bool is_dose_key(std::size_t key) { return is_row_key(key) && field_of_key(key) == RowField::Einnahme; }

// A number's or a date's blanks are never part of it.
bool is_number_key(std::size_t key) {
  if (!is_row_key(key)) return false;
  RowField const field = field_of_key(key);
  return field == RowField::Vorrat || field == RowField::Vorlauf || field == RowField::Anbruch ||
         field == RowField::Einnahmetag || field == RowField::Bestellt || field == RowField::Packung;
}

constexpr std::string_view kBlanks = " \t";

std::string_view without_leading_blanks(std::string_view text) {
  std::size_t const first = text.find_first_not_of(kBlanks);
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

std::string_view without_blanks_around(std::string_view text) {
  text = without_leading_blanks(text);
  return text.substr(0, text.find_last_not_of(kBlanks) + 1);
}

bool has_line_break(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

void SupplyFileParser::take_line(std::string_view line) {
  if (at_file_start_) {
    at_file_start_ = false;
    if (line.starts_with(kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
  }
  // Blanks around a key are how many people write "Vorrat1 = 100"; they take nothing from the key.
  std::size_t const key_start = line.find_first_not_of(kBlanks);
  if (key_start == std::string_view::npos) return;
  char const first = line[key_start];
  if (first != 'L' && first != 'M' && first != 'E' && first != 'V' && first != 'A' && first != 'B' && first != 'P' &&
      first != 'N')
    return;
  line.remove_prefix(key_start);
  for (std::size_t key = 0; key < kSupplyKeys.size(); ++key) {
    std::string_view const word = kSupplyKeys[key].substr(0, kSupplyKeys[key].size() - 1);
    if (!line.starts_with(word)) continue;
    std::string_view after_word = line.substr(word.size());
    std::size_t const equals = after_word.find_first_not_of(kBlanks);
    // "Medikament1" begins "Medikament10=": only an equals sign after the word makes it this key.
    if (equals == std::string_view::npos || after_word[equals] != '=') continue;
    std::string_view value = after_word.substr(equals + 1);
    // A name keeps the blanks it was written with, unless the key's own blanks show that those
    // after the equals sign are layout too.
    if (key_start > 0 || equals > 0) value = without_leading_blanks(value);
    if (is_number_key(key)) value = without_blanks_around(value);
    // Decoded here, so everything after the reader sees valid UTF-8, whichever editor wrote the file.
    values_[key] = decode_file_text(value);
    // A dose typed by hand that means a list entry is that entry from here on, so the list
    // shows it and a save writes the entry's own text.
    if (is_dose_key(key)) {
      if (auto const entry = supply::dose_entry_for_file_text(values_[key])) values_[key] = *entry;
    }
    keys_found_.set(key);
    return;  // a line holds one key
  }
}

void SupplyFileParser::feed(std::string_view bytes) {
  char const* position = bytes.data();
  char const* const end = position + bytes.size();
  if (skip_line_feed_ && position < end) {
    if (*position == '\n') ++position;
    skip_line_feed_ = false;
  }
  // The next LF is remembered so that a file with CR endings is not scanned again per line.
  char const* next_line_feed = nullptr;
  while (position < end) {
    if (next_line_feed == nullptr || next_line_feed < position) {
      auto const* found =
          static_cast<char const*>(std::memchr(position, '\n', static_cast<std::size_t>(end - position)));
      next_line_feed = found != nullptr ? found : end;
    }
    auto const* carriage_return =
        static_cast<char const*>(std::memchr(position, '\r', static_cast<std::size_t>(next_line_feed - position)));
    char const* const line_end = carriage_return != nullptr ? carriage_return : next_line_feed;
    if (line_end == end) {
      partial_line_.append(position, end);
      return;
    }
    if (partial_line_.empty()) {
      take_line(std::string_view(position, static_cast<std::size_t>(line_end - position)));
    } else {
      partial_line_.append(position, line_end);
      take_line(partial_line_);
      partial_line_.clear();
    }
    position = line_end + 1;
    if (*line_end == '\r') {
      if (position == end) {
        skip_line_feed_ = true;
      } else if (*position == '\n') {
        ++position;
      }
    }
  }
}

void SupplyFileParser::finish() {
  if (!partial_line_.empty()) take_line(partial_line_);
  partial_line_.clear();
}

std::optional<std::string> supply_file_text(std::string_view save_date, SavedValues const& values) {
  std::string text;
  auto const add_line = [&text](std::size_t key, std::string_view value) {
    // Every key's value must stay on its line, or it would become keys of its own.
    if (has_line_break(value)) return false;
    text.append(kSupplyKeys[key]).append(value).push_back('\n');
    return true;
  };
  if (!add_line(kDateKey, save_date)) return std::nullopt;
  if (std::string const& order_for = values[kOrderForKey]; !order_for.empty()) {
    if (!add_line(kOrderForKey, order_for)) return std::nullopt;
  }
  for (int row = 1; row <= kRowCount; ++row) {
    if (values.at(row, RowField::Medikament).empty()) continue;
    for (RowField const field : {RowField::Medikament, RowField::Einnahme}) {
      std::size_t const key = key_index(row, field);
      if (!add_line(key, values[key])) return std::nullopt;
    }
    // Only a dose taken on intake days has a next intake day.
    if (std::string const& intake = values.at(row, RowField::Einnahmetag); !intake.empty()) {
      if (!add_line(key_index(row, RowField::Einnahmetag), intake)) return std::nullopt;
    }
    if (!add_line(key_index(row, RowField::Vorrat), values.at(row, RowField::Vorrat))) return std::nullopt;
    // A stock without a begun tablet is written as a file without the key reads it.
    if (std::string const& begun = values.at(row, RowField::Anbruch); !begun.empty()) {
      if (!add_line(key_index(row, RowField::Anbruch), begun)) return std::nullopt;
    }
    // Every named row says how far ahead it is due, so the file tells it without the program.
    std::int32_t const lead = supply::lead_days(values.at(row, RowField::Vorlauf)).value_or(supply::kDefaultLeadDays);
    add_line(key_index(row, RowField::Vorlauf), supply::lead_text(lead));
    // Only a row marked ordered and still waiting for its pack has an order day.
    if (std::string const& ordered = values.at(row, RowField::Bestellt); !ordered.empty()) {
      if (!add_line(key_index(row, RowField::Bestellt), ordered)) return std::nullopt;
    }
    // The pack size and the note of the order list only where the user gave them.
    for (RowField const field : {RowField::Packung, RowField::Notiz}) {
      if (std::string const& given = values.at(row, field); !given.empty()) {
        if (!add_line(key_index(row, field), given)) return std::nullopt;
      }
    }
  }
  return text;
}

}  // namespace storage
