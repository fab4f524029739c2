#include "widgets/LineList.h"

#include "widgets/GtkPtr.h"

namespace widgets {

LineList::LineList(Parts& parent, std::string_view name, std::string_view accessible_name, int width, int height)
    : store_(gtk_list_store_new(1, G_TYPE_STRING)), view_(gtk_tree_view_new_with_model(GTK_TREE_MODEL(store_))) {
  // The view holds the store from here on.
  g_object_unref(store_);
  gtk_widget_set_name(view_, std::string(name).c_str());
  gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(view_), FALSE);
  gtk_tree_view_set_enable_search(GTK_TREE_VIEW(view_), FALSE);
  GtkCellRenderer* text = gtk_cell_renderer_text_new();
  gtk_tree_view_insert_column_with_attributes(GTK_TREE_VIEW(view_), -1, std::string(accessible_name).c_str(), text,
                                              "text", 0, nullptr);
  atk_object_set_name(gtk_widget_get_accessible(view_), std::string(accessible_name).c_str());
  GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scrolled), GTK_SHADOW_IN);
  gtk_widget_set_size_request(scrolled, width, height);
  gtk_container_add(GTK_CONTAINER(scrolled), view_);
  parent.add(scrolled);
}

void LineList::set_lines(std::vector<std::string> const& lines) {
  // Detached while filled, so a long list is not laid out line by line.
  g_object_ref(store_);
  gtk_tree_view_set_model(GTK_TREE_VIEW(view_), nullptr);
  gtk_list_store_clear(store_);
  for (std::string const& line : lines) {
    GtkTreeIter row;
    gtk_list_store_insert_with_values(store_, &row, -1, 0, line.c_str(), -1);
  }
  gtk_tree_view_set_model(GTK_TREE_VIEW(view_), GTK_TREE_MODEL(store_));
  g_object_unref(store_);
  if (!lines.empty()) {
    TreePathPtr const first(gtk_tree_path_new_first());
    gtk_tree_view_set_cursor(GTK_TREE_VIEW(view_), first.get(), nullptr, FALSE);
  }
}

std::vector<std::string> LineList::lines() const {
  std::vector<std::string> lines;
  GtkTreeModel* model = GTK_TREE_MODEL(store_);
  GtkTreeIter row;
  for (gboolean more = gtk_tree_model_get_iter_first(model, &row); more != FALSE;
       more = gtk_tree_model_iter_next(model, &row)) {
    gchar* text = nullptr;
    gtk_tree_model_get(model, &row, 0, &text, -1);
    handles::GFreePtr<gchar> const owned(text);
    lines.emplace_back(text != nullptr ? text : "");
  }
  return lines;
}

}  // namespace widgets
