#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "handles/SignalConnection.h"
#include "widgets/Control.h"

namespace widgets {

// A single-selection list of texts; at most one entry is selected, none at start. An entry is
// at least as high as the list's view. Once on the screen, the list shows its selected entry
// from its top edge, and nothing scrolls it elsewhere: its scroll bar's arrows and the mouse
// wheel select the entry above or below, as the arrow keys do, and a drag of the bar's slider
// selects the entry it comes to rest on. The keys that move GTK's cursor move the selection
// instead, from the entry shown: the list's cursor is its selected entry.
class ListBox final : public Control {
 public:
  ListBox(Container& parent, std::string_view name, Rect place, Font font, int entry_height,
          std::vector<std::string_view> const& entries);

  // Selects the entry at `index` and scrolls it into view; -1 selects none. The
  // selection-changed handler runs before this returns when the selection changes.
  void select(int index);
  [[nodiscard]] int selected_index() const { return selected_; }
  // The selected entry's text; empty when none is selected.
  [[nodiscard]] std::string selected_text() const;
  [[nodiscard]] int entry_count() const { return static_cast<int>(entries_.size()); }

  void on_selection_change(std::function<void()> handler) { change_handler_ = std::move(handler); }

 private:
  ListBox(Container& parent, std::string_view name, Rect place, Font font, int entry_height,
          std::vector<std::string_view> const& entries, GtkWidget* view);
  static void handle_changed(GtkTreeSelection* selection, gpointer self) noexcept;
  static void handle_realized(GtkWidget* view, gpointer self) noexcept;
  static gboolean handle_bar_change(GtkRange* bar, GtkScrollType scroll, gdouble value, gpointer self) noexcept;
  static gboolean handle_wheel(GtkWidget* target, GdkEventScroll* event, gpointer self) noexcept;
  static void handle_scrolled(GtkAdjustment* scrolling, gpointer self) noexcept;
  static gboolean handle_move_cursor(GtkTreeView* view, GtkMovementStep movement, gint count, gpointer self) noexcept;

  // Selects the entry `by` entries below the one shown (above for a negative `by`); beyond the
  // first or last entry nothing changes.
  void step(int by);
  // Scrolls the selected entry, or with none the entry nearest to the view's top, to the top.
  void show_whole_entry() const;
  // Where entry `index` begins, in the view's scrolling units; none while the list is not on
  // the screen or its rows are not yet measured.
  [[nodiscard]] std::optional<double> entry_top(int index) const;
  // The entry whose top is nearest to `offset`, in the view's scrolling units; -1 while the
  // entries have no place.
  [[nodiscard]] int entry_at(double offset) const;
  [[nodiscard]] GtkAdjustment* scrolling() const;

  GtkTreeSelection* selection_;  // the view's own
  std::vector<std::string> entries_;
  int selected_ = -1;
  std::function<void()> change_handler_;
  handles::SignalConnection changed_;
  handles::SignalConnection realized_;
  handles::SignalConnection bar_changed_;
  handles::SignalConnection bar_wheeled_;
  handles::SignalConnection view_wheeled_;
  handles::SignalConnection scrolled_;
  handles::SignalConnection cursor_moved_;
};

}  // namespace widgets
