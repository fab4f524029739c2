#include "ListBox.h"

#include "GtkPtr.h"

namespace widgets {
namespace {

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
      scroller_(gtk_widget_get_parent(view)),
      selection_(gtk_tree_view_get_selection(GTK_TREE_VIEW(view))),
      entries_(entries.begin(), entries.end()) {
  GtkCellRenderer* renderer = gtk_cell_renderer_text_new();
  gtk_cell_renderer_set_padding(renderer, 2, 0);
  gtk_cell_renderer_set_fixed_size(renderer, -1, scaled(entry_height, scale()));
  gtk_tree_view_insert_column_with_attributes(GTK_TREE_VIEW(view), -1, "", renderer, "text", 0, nullptr);
  apply_font(view, font);
  gtk_tree_selection_set_mode(selection_, GTK_SELECTION_SINGLE);
  g_signal_connect(selection_, "changed", G_CALLBACK(handle_changed), this);
}

ListBox::~ListBox() {
  g_signal_handlers_disconnect_matched(selection_, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this);
}

void ListBox::select(int index) {
  if (index < 0 || index >= entry_count()) {
    gtk_tree_selection_unselect_all(selection_);
    return;
  }
  GtkTreePath* path = gtk_tree_path_new_from_indices(index, -1);
  gtk_tree_view_set_cursor(GTK_TREE_VIEW(widget()), path, nullptr, FALSE);
  gtk_tree_selection_select_path(selection_, path);
  gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(widget()), path, nullptr, FALSE, 0.0F, 0.0F);
  gtk_tree_path_free(path);
}

std::string ListBox::selected_text() const {
  return selected_ >= 0 ? entries_[static_cast<std::size_t>(selected_)] : std::string();
}

void ListBox::handle_changed(GtkTreeSelection* selection, gpointer self) {
  auto& list = *static_cast<ListBox*>(self);
  GtkTreeModel* model = nullptr;
  GtkTreeIter row;
  int index = -1;
  if (gtk_tree_selection_get_selected(selection, &model, &row)) {
    GtkTreePath* path = gtk_tree_model_get_path(model, &row);
    index = gtk_tree_path_get_indices(path)[0];
    gtk_tree_path_free(path);
  }
  // GTK also reports "changed" when nothing changed; only a new entry counts.
  if (index == list.selected_) return;
  list.selected_ = index;
  if (list.change_handler_) list.change_handler_();
}

}  // namespace widgets
