#pragma once

#include <string>

#include "SavedValues.h"

namespace testing_support {

// The two versions of the supply file that the crash test's saving process writes in turn:
// a short one and a long one, so a cut-short file cannot pass for either.
inline storage::SavedValues crash_values(bool long_version) {
  storage::SavedValues values;
  int const rows = long_version ? storage::kRowCount : 2;
  for (int row = 1; row <= rows; ++row) {
    values.at(row, storage::RowField::Medikament) =
        "Mittel " + std::to_string(row) + (long_version ? std::string(6000, 'x') : std::string());
    values.at(row, storage::RowField::Einnahme) = "1 tgl.";
    values.at(row, storage::RowField::Vorrat) = std::to_string(row * (long_version ? 100 : 1));
  }
  return values;
}

inline char const* crash_date(bool long_version) { return long_version ? "02.01.2026" : "01.01.2026"; }

}  // namespace testing_support
