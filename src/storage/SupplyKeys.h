#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <string_view>

namespace storage {

inline constexpr int kRowCount = 10;

// The fields each row keeps in the supply file. The begun part (the quarters already taken of
// the tablet the stock counts whole) is written right after the stock it belongs to; the next
// intake day of a dose taken on intake days right after the dose; the day a row was marked
// ordered last; the tablets of the pack it is ordered in and a note for the order.
enum class RowField : std::size_t {
  Medikament = 0,
  Einnahme = 1,
  Vorrat = 2,
  Vorlauf = 3,
  Anbruch = 4,
  Einnahmetag = 5,
  Bestellt = 6,
  Packung = 7,
  Notiz = 8
};
inline constexpr std::size_t kRowFieldCount = 9;

// Every key of the supply file with its equals sign, so no key is the beginning of another:
// the date first, then name, dose, stock, lead time, begun part, next intake day, order day,
// pack size and note of rows 1 to 10, then whose order the printed list is.
// clang-format off
inline constexpr std::array<std::string_view, 1 + kRowFieldCount * kRowCount + 1> kSupplyKeys = {
    "LetztesDatum=",
    "Medikament1=", "Einnahme1=", "Vorrat1=", "Vorlauf1=", "Anbruch1=", "Einnahmetag1=", "Bestellt1=", "Packung1=", "Notiz1=",
    "Medikament2=", "Einnahme2=", "Vorrat2=", "Vorlauf2=", "Anbruch2=", "Einnahmetag2=", "Bestellt2=", "Packung2=", "Notiz2=",
    "Medikament3=", "Einnahme3=", "Vorrat3=", "Vorlauf3=", "Anbruch3=", "Einnahmetag3=", "Bestellt3=", "Packung3=", "Notiz3=",
    "Medikament4=", "Einnahme4=", "Vorrat4=", "Vorlauf4=", "Anbruch4=", "Einnahmetag4=", "Bestellt4=", "Packung4=", "Notiz4=",
    "Medikament5=", "Einnahme5=", "Vorrat5=", "Vorlauf5=", "Anbruch5=", "Einnahmetag5=", "Bestellt5=", "Packung5=", "Notiz5=",
    "Medikament6=", "Einnahme6=", "Vorrat6=", "Vorlauf6=", "Anbruch6=", "Einnahmetag6=", "Bestellt6=", "Packung6=", "Notiz6=",
    "Medikament7=", "Einnahme7=", "Vorrat7=", "Vorlauf7=", "Anbruch7=", "Einnahmetag7=", "Bestellt7=", "Packung7=", "Notiz7=",
    "Medikament8=", "Einnahme8=", "Vorrat8=", "Vorlauf8=", "Anbruch8=", "Einnahmetag8=", "Bestellt8=", "Packung8=", "Notiz8=",
    "Medikament9=", "Einnahme9=", "Vorrat9=", "Vorlauf9=", "Anbruch9=", "Einnahmetag9=", "Bestellt9=", "Packung9=", "Notiz9=",
    "Medikament10=", "Einnahme10=", "Vorrat10=", "Vorlauf10=", "Anbruch10=", "Einnahmetag10=", "Bestellt10=", "Packung10=", "Notiz10=",
    "BestellungFuer=",
};
// clang-format on

inline constexpr std::size_t kDateKey = 0;
inline constexpr std::size_t kOrderForKey = kSupplyKeys.size() - 1;

// Which keys a file held, whatever their values.
using KeysFound = std::bitset<kSupplyKeys.size()>;

// Position in kSupplyKeys of a field of row 1..10.
constexpr std::size_t key_index(int row, RowField field) {
  return 1 + kRowFieldCount * static_cast<std::size_t>(row - 1) + static_cast<std::size_t>(field);
}

// The field a row's key is of; `key` is neither kDateKey nor kOrderForKey.
constexpr RowField field_of_key(std::size_t key) { return static_cast<RowField>((key - 1) % kRowFieldCount); }

}  // namespace storage
