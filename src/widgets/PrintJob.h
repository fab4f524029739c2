#pragma once

#include <string>
#include <vector>

#include "widgets/Dialog.h"

namespace widgets {

// One printed page of text. A line of several cells is a table row: its cells line up in
// columns with the other table rows; a line of one cell is text across the page. A page too wide
// for the paper is printed smaller.
struct PrintedPage {
  std::string job_name;  // what the print dialog and the printer's queue call the job
  std::string title;     // in bold, above the lines
  std::vector<std::vector<std::string>> lines;
};

// Prints the page through GTK's print dialog over `over`, which also offers printing to a file.
// "" when printed or cancelled, else the reason it failed.
std::string print_page(Dialog& over, PrintedPage const& page);

// Writes the page as a PDF file without a dialog; "" when written, else the reason.
std::string export_page(PrintedPage const& page, std::string const& pdf_path);

// Makes print_page write a PDF file at `pdf_path` instead of showing the print dialog, so tests
// read what would be printed; an empty path restores the dialog.
void set_print_export(std::string pdf_path);

}  // namespace widgets
