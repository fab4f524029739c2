#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "handles/SignalConnection.h"
#include "widgets/Control.h"

namespace widgets {

// A single-selection list of texts; at most one entry is selected, none at start.
class ListBox final : public Control {
 public:
  ListBox(Container& parent, std::string_view name, Rect place, Font font, int entry_height,
          std::vector<std::string_view> const& entries);

  // Selects the entry at `index` and scrolls it into view; -1 selects none. The
  // selection-changed handler runs before this returns when the selection changes.
  void select(int index);
  int selected_index() const { return selected_; }
  // The selected entry's text; empty when none is selected.
  std::string selected_text() const;
  int entry_count() const { return static_cast<int>(entries_.size()); }

  void on_selection_change(std::function<void()> handler) { change_handler_ = std::move(handler); }

 private:
  ListBox(Container& parent, std::string_view name, Rect place, Font font, int entry_height,
          std::vector<std::string_view> const& entries, GtkWidget* view);
  static void handle_changed(GtkTreeSelection* selection, gpointer self) noexcept;
  static void handle_realized(GtkWidget* view, gpointer self) noexcept;

  GtkTreeSelection* selection_;  // the view's own
  std::vector<std::string> entries_;
  int selected_ = -1;
  std::function<void()> change_handler_;
  handles::SignalConnection changed_;
  handles::SignalConnection realized_;
};

}  // namespace widgets
