#pragma once

#include <gtk/gtk.h>

#include <string>
#include <string_view>
#include <vector>

#include "widgets/Parts.h"

namespace widgets {

// A list of text lines in a dialog that scrolls, one line a row: the arrow keys walk it and a
// screen reader reads the line that has the focus. It carries `name` as its widget name and
// `accessible_name` as its name for a screen reader.
class LineList final {
 public:
  LineList(Parts& parent, std::string_view name, std::string_view accessible_name, int width, int height);
  LineList(LineList const&) = delete;
  LineList& operator=(LineList const&) = delete;
  ~LineList() = default;

  void set_lines(std::vector<std::string> const& lines);
  [[nodiscard]] std::vector<std::string> lines() const;
  [[nodiscard]] GtkWidget* widget() const { return view_; }

 private:
  GtkListStore* store_;  // the view owns it
  GtkWidget* view_;      // its parent owns it
};

}  // namespace widgets
