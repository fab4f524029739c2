#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "storage/History.h"

// The history's text: how records are written and read back, and where in a history's bytes the
// records and the damage between them lie. No file is touched here.
namespace storage::history_format {

// A number whose successor cannot be counted: no record has it.
inline constexpr std::size_t kNoNumber = std::numeric_limits<std::size_t>::max();

// A stretch of the history's bytes: a complete record, or damage between or after them.
struct Piece {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool record = false;
  std::size_t after = 0;  // the number of the last record before it; 0 for none
};

struct Parsed {
  History history;
  std::vector<Piece> pieces;  // in the file's order, a torn tail left out
  std::size_t kept_end = 0;   // where a torn tail begins, else the end
  std::size_t highest = 0;    // the highest number in a record or a piece of damage
  bool damaged = false;       // a piece of damage among the pieces
};

// `bytes` from the file's start, or from within it when `from_start` is false: then what comes
// before the first record head is the end of an older record and not read. Of records whose
// numbers do not rise in the file's order, the longest rising run is read and the others are
// damage; a torn tail (the start of one record, no other head after it) is no piece.
Parsed parse(std::string_view bytes, bool from_start);

// The record's text, with its number; a line break in a text line is written as a space.
std::string record_text(HistoryRecord const& record);

// Where a piece of damage was, in German: "120 Bytes nach Eintrag 7".
std::string describe_piece(Piece const& piece);

// The text the side file gains for the damage among `pieces` from `first` on, each piece
// behind a line telling whence and when.
std::string set_aside_text(std::string_view bytes, std::vector<Piece> const& pieces, std::size_t first,
                           std::string_view when);

}  // namespace storage::history_format
