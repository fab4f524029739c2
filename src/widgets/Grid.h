#pragma once

#include <gtk/gtk.h>

#include <string>
#include <string_view>

#include "widgets/Parts.h"

namespace widgets {

// A table of cells in a dialog: texts, or fields placed into it. The text cell in row r and
// column c (both from 0) carries the widget name "<name>_<r>_<c>". Row 0 holds the headings: a
// screen reader meets the grid as a table, the headings first and then row by row, each cell
// under its column's heading.
class Grid final {
 public:
  Grid(Parts& parent, std::string_view name, int rows, int columns);
  Grid(Grid const&) = delete;
  Grid& operator=(Grid const&) = delete;
  ~Grid() = default;

  // The cell's text; a number column is right-aligned.
  enum class Align { Left, Right };
  void set_text(int row, int column, std::string_view text, Align align = Align::Left);
  [[nodiscard]] std::string text(int row, int column) const;
  // A heading cell whose underlined letter, with Alt, moves the focus to `target`.
  void set_heading(int column, std::string_view text_with_mnemonic, GtkWidget* target = nullptr);

 private:
  friend class NumberField;
  friend class TextCell;
  friend class CheckCell;
  void put(int row, int column, GtkWidget* part);
  GtkWidget* cell(int row, int column, Align align);

  std::string name_;
  GtkWidget* table_;  // its parent owns it
};

}  // namespace widgets
