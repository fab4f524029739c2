#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "storage/SavedValues.h"
#include "storage/SupplyKeys.h"

// The supply file's text: how it is read into values and how values are written as it.
namespace storage {

// Feeds the file's bytes, as text (UTF-8, Windows-1252 or both), in pieces of any size; sets
// the value of every key they hold, and keys they lack keep their value. The last occurrence of
// a key wins; lines end at LF, CR or CR LF; a leading UTF-8 byte-order mark is skipped; other
// lines are ignored. Blanks and tabs before a key and between it and its "=" are no part of it;
// where a key has them, so are those after the "=". A stock's, a lead time's and a begun part's
// value lose the blanks and tabs around them; other values keep those inside and at their end.
// Values are valid UTF-8: each byte that is not part of a valid UTF-8 sequence is read as
// Windows-1252. A dose written by hand that means a dose-list entry is read as that entry
// (supply::dose_entry_for_file_text).
class SupplyFileParser {
 public:
  explicit SupplyFileParser(SavedValues& values) : values_(values) {}
  void feed(std::string_view bytes);
  void finish();

  [[nodiscard]] KeysFound const& keys_found() const { return keys_found_; }

 private:
  void take_line(std::string_view line);

  SavedValues& values_;
  std::string partial_line_;
  bool at_file_start_ = true;
  bool skip_line_feed_ = false;  // the last piece ended with CR; a following LF ends nothing
  KeysFound keys_found_;
};

// The file's text for `save_date` and `values`: the date, then name, dose, next intake day,
// stock, begun part (those two only where they are not empty), lead time and order day (only
// where it is not empty) of each row that has a name, in file order, one line each, every line ended by LF. A lead time
// that is none (supply::lead_days) is written as supply::kDefaultLeadDays. nullopt when a value to be written holds a
// line break, which would start a line, and so a key, of its own.
std::optional<std::string> supply_file_text(std::string_view save_date, SavedValues const& values);

}  // namespace storage
