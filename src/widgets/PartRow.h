#pragma once

#include <gtk/gtk.h>

#include "widgets/Parts.h"

namespace widgets {

// Parts of a dialog side by side, left to right, in a dialog or another row.
class PartRow final : public Parts {
 public:
  explicit PartRow(Parts& parent, int spacing = 12);
  PartRow(PartRow const&) = delete;
  PartRow& operator=(PartRow const&) = delete;
  ~PartRow() = default;

  void add(GtkWidget* part) override;

 private:
  GtkWidget* box_;  // its parent owns it
};

}  // namespace widgets
