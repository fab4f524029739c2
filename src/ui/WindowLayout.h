#pragma once

#include <array>
#include <cstddef>

#include "storage/SupplyKeys.h"
#include "widgets/Geometry.h"

// Every place, size and font of the window, in pixels at 96 DPI; the widgets scale them.
namespace ui::layout {

using widgets::Font;
using widgets::Rect;

inline constexpr Font kText{"Arial", 16, false};
inline constexpr Font kHeading{"Arial", 16, true};
inline constexpr Font kArrow{"Arial", 19, true};

// The client area, at its place on the screen.
inline constexpr Rect kForm{350, 250, 737, 507};

// The header: today, the saved date, the days passed, and the column titles.
inline constexpr Rect kLabel1{16, 8, 116, 18};
inline constexpr Rect kLabel_Datum{138, 8, 38, 18};
inline constexpr Rect kLabel6{237, 8, 110, 18};
inline constexpr Rect kLabel_Altdatum{350, 8, 83, 18};
inline constexpr Rect kLabel_Vergangen{464, 8, 115, 18};
inline constexpr Rect kLabel_Tage{584, 8, 9, 18};
inline constexpr Rect kLabel2{16, 40, 92, 19};
inline constexpr Rect kLabel3{288, 40, 77, 19};
inline constexpr Rect kLabel4{405, 40, 46, 19};
inline constexpr Rect kLabel5{506, 40, 37, 19};
inline constexpr Rect kLabel7{589, 40, 50, 19};

// The bottom: the hints, the save lamp, the panels with their buttons, OK.
inline constexpr Rect kLabel_Mitteilung{16, 408, 301, 18};
inline constexpr Rect kLabel_Speichermitteilung{328, 408, 188, 18};
inline constexpr Rect kShape11{64, 432, 33, 25};
inline constexpr Rect kPanel_Speichern{8, 461, 144, 42};
inline constexpr Rect kButton_Bearbeiten{8, 8, 131, 25};  // in Panel_Speichern
inline constexpr Rect kPanel_HochRunter{186, 435, 90, 68};
inline constexpr Rect kButton_hoch{7, 3, 75, 28};  // in Panel_HochRunter
inline constexpr Rect kButton_runter{193, 469, 75, 28};
inline constexpr Rect kButton_Ende{565, 472, 131, 25};
// The free part of the bottom line, between the arrows and OK, holds buttons of OK's size on
// OK's line: planning first, the history after it.
inline constexpr int kBottomButtonGap = 9;
inline constexpr Rect kButton_Planen{kPanel_HochRunter.left + kPanel_HochRunter.width + kBottomButtonGap,
                                     kButton_Ende.top, kButton_Ende.width, kButton_Ende.height};
inline constexpr Rect kButton_Verlauf{kButton_Planen.left + kButton_Planen.width + kBottomButtonGap, kButton_Ende.top,
                                      kButton_Ende.width, kButton_Ende.height};
static_assert(kButton_Verlauf.left + kButton_Verlauf.width < kButton_Ende.left, "the history's button ends before OK");

// A row's controls: the column's left edge and size; each row gives the tops.
struct Column {
  int left, width, height;
};
inline constexpr Column kNameColumn{16, 264, 26};
inline constexpr Column kDoseColumn{288, 100, 25};
inline constexpr Column kStockColumn{405, 72, 26};
inline constexpr Column kDaysColumn{506, 40, 18};
inline constexpr Column kDateColumn{589, 80, 18};
inline constexpr Column kLampColumn{685, 33, 25};
// A dose list's entry height.
inline constexpr int kDoseEntryHeight = 18;

// Top of each control of a row, from row 1 down; row 1's days stand 2 pixels further left.
struct RowPlaces {
  int name, dose, stock, days, date, lamp;
  int days_left = kDaysColumn.left;
};
// clang-format off
inline constexpr std::array<RowPlaces, storage::kRowCount> kRows = {{
    {78, 77, 78, 83, 83, 77, 504},
    {112, 112, 112, 117, 117, 111},
    {144, 144, 144, 149, 149, 143},
    {176, 176, 176, 181, 181, 175},
    {208, 208, 208, 213, 213, 207},
    {240, 240, 240, 245, 245, 239},
    {272, 272, 272, 277, 277, 271},
    {304, 304, 304, 309, 309, 303},
    {336, 336, 336, 341, 341, 335},
    {368, 368, 368, 373, 373, 367},
}};
// clang-format on

constexpr RowPlaces const& row_places(int n) { return kRows.at(static_cast<std::size_t>(n - 1)); }
constexpr Rect in_column(Column column, int top) { return {column.left, top, column.width, column.height}; }

// OK comes in the tab order after the rows up to this one, before the last.
inline constexpr int kRowsBeforeOk = 9;

}  // namespace ui::layout
