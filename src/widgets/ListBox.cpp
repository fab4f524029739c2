#include "widgets/ListBox.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "widgets/GtkPtr.h"

namespace widgets {
namespace {

// The chosen entry's colours, with and without the focus. Themes draw the entry of a list
// without the focus in a pale grey under white text, which reads as disabled; both pairs here
// keep a contrast above 4.5:1 (WCAG), the unfocused one as a light mark under dark text.
constexpr GdkColor kChosenBase{0, 0x2020, 0x4a4a, 0x8787};
constexpr GdkColor kChosenText{0, 0xffff, 0xffff, 0xffff};
constexpr GdkColor kChosenUnfocusedBase{0, 0xc6c6, 0xd6d6, 0xebeb};
constexpr GdkColor kChosenUnfocusedText{0, 0x0000, 0x0000, 0x0000};

void colour_chosen_entry(GtkWidget* view) {
  gtk_widget_modify_base(view, GTK_STATE_SELECTED, &kChosenBase);
  gtk_widget_modify_text(view, GTK_STATE_SELECTED, &kChosenText);
  gtk_widget_modify_base(view, GTK_STATE_ACTIVE, &kChosenUnfocusedBase);
  gtk_widget_modify_text(view, GTK_STATE_ACTIVE, &kChosenUnfocusedText);
}

// Themes give scroll bars fixed pixel sizes; the list's bar takes the theme's sizes times the
// screen's scale, through a resource style of its own for each set of sizes.
void scale_scrollbar(GtkWidget* scroller, double scale) {
  GtkWidget* bar = gtk_scrolled_window_get_vscrollbar(GTK_SCROLLED_WINDOW(scroller));
  gtk_widget_ensure_style(bar);
  gint slider_width = 0;
  gint stepper_size = 0;
  gint trough_border = 0;
  gtk_widget_style_get(bar, "slider-width", &slider_width, "stepper-size", &stepper_size, "trough-border",
                       &trough_border, nullptr);
  // Where scaling changes none of them, the theme's own style stands.
  if (scaled(slider_width, scale) == slider_width && scaled(stepper_size, scale) == stepper_size &&
      scaled(trough_border, scale) == trough_border) {
    return;
  }
  std::string const slider = std::to_string(scaled(slider_width, scale));
  std::string const stepper = std::to_string(scaled(stepper_size, scale));
  std::string const border = std::to_string(scaled(trough_border, scale));
  std::string const name = "widgets-ListBox-scrollbar-" + slider + "-" + stepper + "-" + border;
  static std::set<std::string> styled;
  if (styled.insert(name).second) {
    std::string const rc = "style \"" + name + "\" { GtkRange::slider-width = " + slider +
                           " GtkRange::stepper-size = " + stepper + " GtkRange::trough-border = " + border +
                           " }\nwidget \"*." + name + "\" style : highest \"" + name + "\"\n";
    gtk_rc_parse_string(rc.c_str());
  }
  gtk_widget_set_name(bar, name.c_str());
}

// The text height at which a row is as high as the list's view, which then shows one entry and
// nothing of its neighbours. The screen's scale grows the view and the text, but neither the
// view's frame nor a row's separator and focus lines.
int text_height_filling_view(GtkWidget* scroller, GtkWidget* view, int outer_height) {
  gtk_widget_ensure_style(scroller);
  gtk_widget_ensure_style(view);
  gint separator = 0;
  gint focus_line = 0;
  gtk_widget_style_get(view, "vertical-separator", &separator, "focus-line-width", &focus_line, nullptr);
  int const frame = 2 * gtk_widget_get_style(scroller)->ythickness;
  return outer_height - frame - 2 * focus_line - separator;
}

GtkWidget* new_tree_view(std::vector<std::string_view> const& entries) {
  GObjectPtr<GtkListStore> store(gtk_list_store_new(1, G_TYPE_STRING));
  for (std::string_view const entry : entries) {
    GtkTreeIter row;
    gtk_list_store_append(store.get(), &row);
    gtk_list_store_set(store.get(), &row, 0, std::string(entry).c_str(), -1);
  }
  GtkWidget* view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store.get()));
  gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(view), FALSE);
  gtk_tree_view_set_enable_search(GTK_TREE_VIEW(view), FALSE);
  return view;
}

// An entry shows whole: a text wider than the list's view is set smaller to fit. The view's
// width is its place's, whatever the column would ask for.
void fit_entry(GtkTreeViewColumn* /*column*/, GtkCellRenderer* renderer, GtkTreeModel* model, GtkTreeIter* row,
               gpointer view) noexcept {
  gchar* text = nullptr;
  gtk_tree_model_get(model, row, 0, &text, -1);
  GtkAllocation place;
  gtk_widget_get_allocation(GTK_WIDGET(view), &place);
  gint padding = 0;
  gtk_cell_renderer_get_padding(renderer, &padding, nullptr);
  gint focus_line = 0;
  gint separator = 0;
  gtk_widget_style_get(GTK_WIDGET(view), "focus-line-width", &focus_line, "horizontal-separator", &separator, nullptr);
  int const room = place.width - 2 * padding - 2 * focus_line - separator;
  double ratio = 1.0;
  if (text != nullptr && place.width > 1 && room > 0) {
    GObjectPtr<PangoLayout> layout(gtk_widget_create_pango_layout(GTK_WIDGET(view), text));
    PangoRectangle logical;
    pango_layout_get_extents(layout.get(), nullptr, &logical);
    int const width = PANGO_PIXELS_CEIL(logical.width);
    // Pango rounds the scaled glyphs' positions: a little less than the exact ratio stays inside.
    if (width > room) ratio = (static_cast<double>(room) - 1.0) / static_cast<double>(width);
  }
  g_object_set(renderer, "text", text, "scale", ratio, nullptr);
  g_free(text);
}

GtkWidget* new_scroller(GtkWidget* view) {
  GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroller), GTK_SHADOW_IN);
  gtk_container_add(GTK_CONTAINER(scroller), view);
  return scroller;
}

}  // namespace

ListBox::ListBox(Container& parent, std::string_view name, Rect place, Font font, int entry_height,
                 std::vector<std::string_view> const& entries)
    : ListBox(parent, name, place, font, entry_height, entries, new_tree_view(entries)) {}

ListBox::ListBox(Container& parent, std::string_view name, Rect place, Font font, int entry_height,
                 std::vector<std::string_view> const& entries, GtkWidget* view)
    : Control(parent, name, view, place, new_scroller(view)),
      selection_(gtk_tree_view_get_selection(GTK_TREE_VIEW(view))),
      entries_(entries.begin(), entries.end()) {
  // The font and colours come first: the style the entry's height is measured with is then the
  // list's own, worked out once.
  apply_font(view, font);
  colour_chosen_entry(view);
  GtkCellRenderer* renderer = gtk_cell_renderer_text_new();
  gtk_cell_renderer_set_padding(renderer, 2, 0);
  int const filling = text_height_filling_view(tab_stop(), view, scaled(place.height, scale()));
  gtk_cell_renderer_set_fixed_size(renderer, -1, std::max(scaled(entry_height, scale()), filling));
  gtk_tree_view_insert_column_with_data_func(GTK_TREE_VIEW(view), -1, "", renderer, fit_entry, view, nullptr);
  // The scroll bar belongs to the scrolled window the list is placed in.
  scale_scrollbar(tab_stop(), scale());
  gtk_tree_selection_set_mode(selection_, GTK_SELECTION_SINGLE);
  changed_ = handles::connect_signal(selection_, "changed", handle_changed, this);
  realized_ = handles::connect_signal(view, "realize", handle_realized, this, handles::Order::After);
  GtkWidget* bar = gtk_scrolled_window_get_vscrollbar(GTK_SCROLLED_WINDOW(tab_stop()));
  bar_changed_ = handles::connect_signal(bar, "change-value", handle_bar_change, this);
  bar_wheeled_ = handles::connect_signal(bar, "scroll-event", handle_wheel, this);
  view_wheeled_ = handles::connect_signal(view, "scroll-event", handle_wheel, this);
  scrolled_ = handles::connect_signal(scrolling(), "value-changed", handle_scrolled, this);
  cursor_moved_ = handles::connect_signal(view, "move-cursor", handle_move_cursor, this);
}

void ListBox::select(int index) {
  if (index < 0 || index >= entry_count()) {
    gtk_tree_selection_unselect_all(selection_);
    return;
  }
  TreePathPtr const path(gtk_tree_path_new_from_indices(index, -1));
  gtk_tree_view_set_cursor(GTK_TREE_VIEW(widget()), path.get(), nullptr, FALSE);
  gtk_tree_selection_select_path(selection_, path.get());
  // A list not yet on the screen is scrolled as it goes there (handle_realized).
  show_whole_entry();
}

// GTK scrolls a list that is not yet on the screen only after the window shows, and then
// paints the window's controls at once, before the window's own first paint, which paints
// them all again. Scrolled as the list's window is made, before anything shows, the window
// is painted once.
void ListBox::handle_realized(GtkWidget* /*view*/, gpointer self) noexcept {
  static_cast<ListBox const*>(self)->show_whole_entry();
}

// GTK makes the bar's step a tenth of the view and its page nine tenths, which leave parts of
// two entries in view; each of its steps and pages is one entry instead, and any other move
// (a drag of the slider, a click that puts the slider under the pointer) selects the entry it
// comes nearest to. The bar never moves the view itself: the selection does.
gboolean ListBox::handle_bar_change(GtkRange* /*bar*/, GtkScrollType scroll, gdouble value, gpointer self) noexcept {
  auto& list = *static_cast<ListBox*>(self);
  switch (scroll) {
    case GTK_SCROLL_STEP_BACKWARD:
    case GTK_SCROLL_STEP_UP:
    case GTK_SCROLL_PAGE_BACKWARD:
    case GTK_SCROLL_PAGE_UP: list.step(-1); break;
    case GTK_SCROLL_STEP_FORWARD:
    case GTK_SCROLL_STEP_DOWN:
    case GTK_SCROLL_PAGE_FORWARD:
    case GTK_SCROLL_PAGE_DOWN: list.step(1); break;
    case GTK_SCROLL_START: list.select(0); break;
    case GTK_SCROLL_END: list.select(list.entry_count() - 1); break;
    default: {
      int const nearest = list.entry_at(value);
      if (nearest >= 0) list.select(nearest);
      break;
    }
  }
  return TRUE;
}

// Over the list and over its bar alike, a turn of the wheel is one entry, as an arrow key is.
// The list does not scroll sideways.
gboolean ListBox::handle_wheel(GtkWidget* /*target*/, GdkEventScroll* event, gpointer self) noexcept {
  auto& list = *static_cast<ListBox*>(self);
  if (event->direction == GDK_SCROLL_UP) list.step(-1);
  if (event->direction == GDK_SCROLL_DOWN) list.step(1);
  return TRUE;
}

// GTK also scrolls the list of its own accord: to show a row it scrolls only as far as brings
// the row's lower edge into view, which takes the top of a row higher than the view out of it.
// Whatever scrolls the list, it comes back to the top of the entry it shows.
void ListBox::handle_scrolled(GtkAdjustment* /*scrolling*/, gpointer self) noexcept {
  static_cast<ListBox const*>(self)->show_whole_entry();
}

// GTK keeps a cursor apart from the selection: a list reached by Tab before anything was
// selected has its cursor on the first entry, and GTK's first arrow key then selects that entry
// where it stands. Up and Down, a page (which is one entry, as on the bar) and Home and End act
// on the selection alone, as the bar and the wheel do; select() puts GTK's cursor there too.
// The signal has no accumulator: a handler's answer does not keep GTK's own from running.
gboolean ListBox::handle_move_cursor(GtkTreeView* view, GtkMovementStep movement, gint count, gpointer self) noexcept {
  auto& list = *static_cast<ListBox*>(self);
  int const direction = count < 0 ? -1 : 1;
  switch (movement) {
    case GTK_MOVEMENT_DISPLAY_LINES:
    case GTK_MOVEMENT_PAGES: list.step(direction); break;
    case GTK_MOVEMENT_BUFFER_ENDS: list.select(direction < 0 ? 0 : list.entry_count() - 1); break;
    default: return FALSE;
  }
  g_signal_stop_emission_by_name(view, "move-cursor");
  return TRUE;
}

void ListBox::step(int by) {
  int const from = selected_ >= 0 ? selected_ : entry_at(gtk_adjustment_get_value(scrolling()));
  int const to = from + by;
  if (from < 0 || to < 0 || to >= entry_count()) return;
  select(to);
}

void ListBox::show_whole_entry() const {
  GtkAdjustment* view_scrolling = scrolling();
  double const offset = gtk_adjustment_get_value(view_scrolling);
  int const shown = selected_ >= 0 ? selected_ : entry_at(offset);
  if (shown < 0) return;
  std::optional<double> const top = entry_top(shown);
  // Setting the value it has would still tell everyone watching that it changed.
  if (top && *top != offset) gtk_adjustment_set_value(view_scrolling, *top);
}

std::optional<double> ListBox::entry_top(int index) const {
  if (gtk_widget_get_realized(widget()) == FALSE) return std::nullopt;
  GtkTreeView* view = GTK_TREE_VIEW(widget());
  TreePathPtr const path(gtk_tree_path_new_from_indices(index, -1));
  GdkRectangle row{};
  gtk_tree_view_get_background_area(view, path.get(), nullptr, &row);
  // Rows not yet measured have no height, and no place to scroll to.
  if (row.height <= 0) return std::nullopt;
  gint top = 0;
  gtk_tree_view_convert_bin_window_to_tree_coords(view, 0, row.y, nullptr, &top);
  return top;
}

int ListBox::entry_at(double offset) const {
  int nearest = -1;
  double nearest_distance = 0.0;
  for (int index = 0; index < entry_count(); ++index) {
    std::optional<double> const top = entry_top(index);
    if (!top) return -1;
    double const distance = std::abs(*top - offset);
    if (nearest < 0 || distance < nearest_distance) {
      nearest = index;
      nearest_distance = distance;
    }
  }
  return nearest;
}

GtkAdjustment* ListBox::scrolling() const { return gtk_tree_view_get_vadjustment(GTK_TREE_VIEW(widget())); }

std::string ListBox::selected_text() const {
  return selected_ >= 0 ? entries_[static_cast<std::size_t>(selected_)] : std::string();
}

void ListBox::handle_changed(GtkTreeSelection* selection, gpointer self) noexcept {
  auto& list = *static_cast<ListBox*>(self);
  GtkTreeModel* model = nullptr;
  GtkTreeIter row;
  int index = -1;
  if (gtk_tree_selection_get_selected(selection, &model, &row)) {
    TreePathPtr const path(gtk_tree_model_get_path(model, &row));
    index = gtk_tree_path_get_indices(path.get())[0];
  }
  bool const changed = index != list.selected_;
  list.selected_ = index;
  // Chosen by a click, a key or an assistive technology, the entry shows whole.
  list.show_whole_entry();
  // GTK also reports "changed" when nothing changed; only a new entry counts.
  if (changed && list.change_handler_) list.change_handler_();
}

}  // namespace widgets
