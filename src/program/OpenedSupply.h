#pragma once

#include <optional>
#include <string>
#include <vector>

#include "storage/SavedValues.h"
#include "storage/SupplyFile.h"
#include "supply/DateTime.h"
#include "supply/Evaluation.h"
#include "supply/Planning.h"
#include "supply/RowFigures.h"

namespace program {

// What the window shows right after it has opened the supply file, the carry-forward included:
// the window shows it, the terminal's table and the reminder tell it.
struct OpenedSupply {
  struct Row {
    int n = 0;  // 1..10
    std::string name;
    std::string dose;  // the dose list's entry: "wählen" for an empty or unknown text
    supply::RowFigures figures;
    std::int32_t lead_days = supply::kDefaultLeadDays;
    supply::RowPlan plan{};
    std::string stock_in_file{};     // the stock text as the file held it, before the carry-forward
    std::int32_t begun_in_file = 0;  // the begun part the carry-forward started from
    // The day the row was marked ordered, while its pack is not entered; nothing when it is not
    // marked, or the file's text is no date.
    std::optional<supply::DateTime> ordered_on = std::nullopt;
    // The tablets of the pack it is ordered in (program::pack_size_of), and the order list's note.
    std::optional<std::int32_t> pack_size = std::nullopt;
    std::string note{};
  };

  storage::LoadResult loaded;  // Loaded, or why the file could not be read
  // as read, stocks and begun parts carried forward, every lead time the number it counts as;
  // empty when not Loaded
  storage::SavedValues values;
  supply::DateTime today = supply::kZeroDate;  // the day and time the figures are for
  std::string today_text;
  supply::SavedDateFault fault = supply::SavedDateFault::None;
  supply::Evaluation evaluation;
  // The day the stocks in the file were saved, which a stock not carried forward (a pause, a dose
  // taken as needed) is still as of: the saved date when it can be counted from, and today
  // right after a save; nothing else.
  std::optional<supply::DateTime> stocks_saved_on;
  std::vector<Row> rows;  // the rows with a medication, in order
  // The rows 1..10 whose lead time in the file is none (supply::lead_days), counted as the default.
  std::vector<int> unusable_lead_times;
  // The named rows 1..10 whose begun part in the file is none (supply::begun_of_file_text),
  // counted as supply::kMostBegunQuarters.
  std::vector<int> unusable_begun_parts;
};

// The warning about begun parts in the file that count as the most, naming their rows'
// medications; empty when there are none.
std::string unusable_begun_part_warning(OpenedSupply const& opened);

// The warning about lead times in the file that count as the default, naming their rows' medications;
// empty when there are none.
std::string unusable_lead_time_warning(OpenedSupply const& opened);

// Reads the supply file at `path` and works out every figure for `today`. A lead time the file
// lacks, or holds no number of (supply::lead_days), is the default. A begun part the file lacks
// is none; one it holds no begun part of counts as supply::kMostBegunQuarters. A saved date line
// without a text counts from `previous_saved_date`: the date the window read before, which a
// first opening does not have.
OpenedSupply open_supply(std::string const& path, supply::DateTime today,
                         supply::DateTime previous_saved_date = supply::kZeroDate);

// What the window shows right after `saved` was written on `today`: the evaluation of the saved
// date read last (still in `saved`, with `fault` as its reading found it, counted from
// `previous_saved_date` where it is empty) with the doses just saved, then every row's figures
// with no days passed, the stocks as saved. `loaded` is left as it is: nothing was read.
OpenedSupply saved_supply(storage::SavedValues saved, supply::DateTime today, supply::DateTime previous_saved_date,
                          supply::SavedDateFault fault);

}  // namespace program
