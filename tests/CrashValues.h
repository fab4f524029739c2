#pragma once

#include <cstddef>
#include <string>

#include "storage/SavedValues.h"

namespace testing_support {

// Name lengths of the long version: one of many pages, and one that still fits one page, the
// most a save in place writes in one piece.
inline constexpr std::size_t kManyPagesName = 6000;
inline constexpr std::size_t kOnePageName = 300;

// The two versions of the supply file that a saving process of the crash test writes in turn:
// a short one and a long one, so a cut-short file cannot pass for either. Each writer has a
// pair of its own, so a file mixed from two writers' saves cannot pass for one either.
inline storage::SavedValues crash_values(bool long_version, int writer = 0, std::size_t long_name = kManyPagesName) {
  storage::SavedValues values;
  int const rows = long_version ? storage::kRowCount : 2;
  for (int row = 1; row <= rows; ++row) {
    values.at(row, storage::RowField::Medikament) = "Mittel " + std::to_string(row) + " von " + std::to_string(writer) +
                                                    (long_version ? std::string(long_name, 'x') : std::string());
    values.at(row, storage::RowField::Einnahme) = "1 tgl.";
    values.at(row, storage::RowField::Vorrat) = std::to_string(row * (long_version ? 100 : 1));
    values.at(row, storage::RowField::Vorlauf) = std::to_string(row);
  }
  return values;
}

inline char const* crash_date(bool long_version) { return long_version ? "02.01.2026" : "01.01.2026"; }

}  // namespace testing_support
