#include "storage/SupplyFileFormat.h"

#include <cstring>

#include "storage/TextDecoding.h"
#include "supply/DoseText.h"

namespace storage {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool is_dose_key(std::size_t key) {
  return key != kDateKey && (key - 1) % 3 == static_cast<std::size_t>(RowField::Einnahme);
}

bool has_line_break(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

void SupplyFileParser::take_line(std::string_view line) {
  if (at_file_start_) {
    at_file_start_ = false;
    if (line.starts_with(kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
  }
  if (line.empty()) return;
  char const first = line.front();
  if (first != 'L' && first != 'M' && first != 'E' && first != 'V') return;
  for (std::size_t key = 0; key < kSupplyKeys.size(); ++key) {
    if (line.starts_with(kSupplyKeys[key])) {
      // Decoded here, so everything after the reader sees valid UTF-8, whichever editor wrote the file.
      values_[key] = decode_file_text(line.substr(kSupplyKeys[key].size()));
      // A dose typed by hand that means a list entry is that entry from here on, so the list
      // shows it and a save writes the entry's own text.
      if (is_dose_key(key)) {
        if (auto const entry = supply::dose_entry_for_file_text(values_[key])) values_[key] = *entry;
      }
      keys_found_.set(key);
      return;  // keys end with "=", so no other key can match this line
    }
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
  for (int row = 1; row <= kRowCount; ++row) {
    if (values.at(row, RowField::Medikament).empty()) continue;
    for (RowField const field : {RowField::Medikament, RowField::Einnahme, RowField::Vorrat}) {
      std::size_t const key = key_index(row, field);
      if (!add_line(key, values[key])) return std::nullopt;
    }
  }
  return text;
}

}  // namespace storage
