#pragma once

#include <array>
#include <string>

#include "storage/SupplyKeys.h"

namespace storage {

// The texts of the supply file in memory, one per key; all empty at start.
class SavedValues {
 public:
  std::string& operator[](std::size_t key) { return texts_.at(key); }
  std::string const& operator[](std::size_t key) const { return texts_.at(key); }

  std::string& LetztesDatum() { return texts_[kDateKey]; }
  [[nodiscard]] std::string const& LetztesDatum() const { return texts_[kDateKey]; }

  // Field of row 1..10.
  std::string& at(int row, RowField field) { return texts_.at(key_index(row, field)); }
  [[nodiscard]] std::string const& at(int row, RowField field) const { return texts_.at(key_index(row, field)); }

  // Whether any row names a medication: only then do the saved date and the days passed matter.
  [[nodiscard]] bool names_medication() const {
    for (int row = 1; row <= kRowCount; ++row) {
      if (!at(row, RowField::Medikament).empty()) return true;
    }
    return false;
  }

  bool operator==(SavedValues const&) const = default;

 private:
  std::array<std::string, kSupplyKeys.size()> texts_;
};

}  // namespace storage
