#pragma once

#include <string>
#include <vector>

#include "widgets/Dialog.h"

namespace widgets {

// One cell of a printed table. Texts hold no control characters: a tab or a direction mark
// would act on the page instead of being read, so a text from the user comes as the terminal
// shows it.
struct PrintedCell {
  enum class Kind {
    // Numbers, dates and the program's own words: read left to right, so no digit is reordered.
    Figures,
    // A text the user wrote, in any script: set apart for the bidirectional algorithm, so that
    // its direction neither turns its neighbours around nor takes theirs.
    Name,
  };
  std::string text;
  Kind kind = Kind::Figures;
};

struct PrintedColumn {
  std::string heading;
  bool numbers = false;  // its cells line up on their last character, as figures do in the window
};

// A line across the page, its parts one after the other: a name among them is set apart as a
// cell of names is.
struct PrintedLine {
  std::vector<PrintedCell> parts;
  bool bold = false;  // a heading over the lines after it
};

// A printout: a title, lines across the page, a table, and lines after it. The table spans the
// page's width; each cell is laid out on its own within its column, wrapped where it is too long,
// and a table longer than a page goes on under its headings on the next.
struct PrintedPage {
  std::string job_name;  // what the print dialog and the printer's queue call the job
  std::string title;     // in bold, above the lines
  std::vector<PrintedLine> above;
  std::vector<PrintedColumn> columns;
  std::vector<std::vector<PrintedCell>> rows;  // one cell per column
  std::vector<PrintedLine> below;
  // The name the print dialog offers for printing to a file, in the user's documents folder;
  // empty for GTK's own.
  std::string file_name;
};

// Prints the page through GTK's print dialog over `over`, which also offers printing to a file.
// "" when printed or cancelled, else the reason it failed.
std::string print_page(Dialog& over, PrintedPage const& page);

// Writes the page as a PDF file without a dialog; "" when written, else the reason.
std::string export_page(PrintedPage const& page, std::string const& pdf_path);

// The file the last print or export offered to print to, as a URI; empty for none.
std::string offered_output_uri();

// Makes print_page write a PDF file at `pdf_path` instead of showing the print dialog, so tests
// read what would be printed; an empty path restores the dialog.
void set_print_export(std::string pdf_path);

}  // namespace widgets
