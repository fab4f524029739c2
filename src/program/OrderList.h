#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "program/Plan.h"
#include "supply/DateTime.h"

// The order list the planning dialog prints for the practice or the pharmacy: what is to be
// ordered by a chosen day, in how many packs, and what lasts until then.
namespace program {

inline constexpr std::int32_t kFewestPackTablets = 1;
inline constexpr std::int32_t kMostPackTablets = 9999;

// The tablets of a pack as typed or as the file holds them: a whole number 1..9999, blanks
// around it allowed; nothing for any other text, the empty one included.
std::optional<std::int32_t> pack_size_of(std::string_view text);

// A note as one line: every line break or other control character becomes a blank.
std::string one_line_note(std::string_view text);

// The packs of `pack_size` tablets that cover `missing_tablets`, rounded up: at least one, for a
// row is on the list only when it is to be ordered.
std::int64_t packs_for(std::int64_t missing_tablets, std::int32_t pack_size);

// One row to order, its texts as the page shows them; names and notes as the file holds them.
struct OrderLine {
  std::string name;
  std::string dose;
  std::string note;
  std::string pack_size;  // the tablets per pack, empty without one
  // "2 Packungen", "1 Packung"; without a pack size the tablets, "41 Tabletten"; for a row
  // without a plan what it says in its place, "???"
  std::string amount;
  std::string ordered;  // "bestellt am 27.02.", empty when not marked
};

// A row that lasts until the chosen day.
struct LastingLine {
  std::string name;
  std::string dose;
  std::string run_out;  // as the plan line says it
};

struct OrderList {
  std::vector<OrderLine> due;  // in the rows' order
  std::vector<LastingLine> lasting;
};

// The order list of `rows` for `today` and the chosen day `until`: a row is due when it does not
// last until then or its order-by date falls before it, and a row without a plan that takes
// tablets by the days is due too, for nothing tells that it lasts. `pack_sizes` holds one entry
// per row (the size the dialog shows, the one offered included); a row's note and order mark
// are its own.
OrderList order_list(std::span<PlannedRow const> rows, std::span<std::optional<std::int32_t> const> pack_sizes,
                     supply::DateTime today, supply::DateTime until);

// "bestellt am 27.02."
std::string ordered_on_text(supply::DateTime ordered_on);

// The file name GTK's print dialog offers: "Bestellliste-2027-02-27.pdf".
std::string order_list_file_name(supply::DateTime today);

}  // namespace program
