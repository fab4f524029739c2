#pragma once

#include <string>
#include <string_view>

#include "storage/SavedValues.h"
#include "storage/SupplyFileFormat.h"
#include "support/Fixtures.h"

// What the storage tests read and write: fixtures, a text parsed whole, and two rows with the
// file that holds them.
namespace storage_samples {

using storage::RowField;
using storage::SavedValues;
using storage::SupplyFileParser;

inline std::string fixture(std::string const& name) { return testing_support::read_fixture(name); }

inline SavedValues parse(std::string_view bytes) {
  SavedValues values;
  SupplyFileParser parser(values);
  parser.feed(bytes);
  parser.finish();
  return values;
}

inline SavedValues two_rows() {
  SavedValues values;
  values.at(1, RowField::Medikament) = "Blutdruck 5 mg";
  values.at(1, RowField::Einnahme) = "1 tgl.";
  values.at(1, RowField::Vorrat) = "42";
  values.at(1, RowField::Vorlauf) = "7";
  values.at(3, RowField::Medikament) = "Vitamin D";
  values.at(3, RowField::Einnahme) = "½ tgl.";
  values.at(3, RowField::Vorrat) = "15";
  values.at(3, RowField::Vorlauf) = "21";
  return values;
}

inline constexpr std::string_view kTwoRowsFile =
    "LetztesDatum=05.03.2026\n"
    "Medikament1=Blutdruck 5 mg\n"
    "Einnahme1=1 tgl.\n"
    "Vorrat1=42\n"
    "Vorlauf1=7\n"
    "Medikament3=Vitamin D\n"
    "Einnahme3=½ tgl.\n"
    "Vorrat3=15\n"
    "Vorlauf3=21\n";

}  // namespace storage_samples
