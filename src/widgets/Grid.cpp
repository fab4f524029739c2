#include "widgets/Grid.h"

#include "handles/GLibPtr.h"

namespace widgets {

Grid::Grid(Parts& parent, std::string_view name, int rows, int columns)
    : name_(name), table_(gtk_table_new(static_cast<guint>(rows), static_cast<guint>(columns), FALSE)) {
  gtk_widget_set_name(table_, name_.c_str());
  gtk_table_set_row_spacings(GTK_TABLE(table_), 4);
  gtk_table_set_col_spacings(GTK_TABLE(table_), 14);
  parent.add(table_);
}

GtkWidget* Grid::cell(int row, int column, Align align) {
  std::string const cell_name = name_ + "_" + std::to_string(row) + "_" + std::to_string(column);
  GtkWidget* label = nullptr;
  handles::Owned<GList, g_list_free> const children(gtk_container_get_children(GTK_CONTAINER(table_)));
  for (GList* item = children.get(); item != nullptr && label == nullptr; item = item->next) {
    if (cell_name == gtk_widget_get_name(GTK_WIDGET(item->data))) label = GTK_WIDGET(item->data);
  }
  if (label == nullptr) {
    label = gtk_label_new(nullptr);
    gtk_widget_set_name(label, cell_name.c_str());
    auto const left = static_cast<guint>(column);
    auto const top = static_cast<guint>(row);
    gtk_table_attach(GTK_TABLE(table_), label, left, left + 1, top, top + 1, GTK_FILL, GTK_FILL, 0, 0);
    gtk_widget_show(label);
  }
  gtk_misc_set_alignment(GTK_MISC(label), align == Align::Right ? 1.0F : 0.0F, 0.5F);
  return label;
}

void Grid::set_text(int row, int column, std::string_view text, Align align) {
  GtkWidget* label = cell(row, column, align);
  std::string const shown(text);
  if (shown != gtk_label_get_label(GTK_LABEL(label))) gtk_label_set_text(GTK_LABEL(label), shown.c_str());
}

std::string Grid::text(int row, int column) const {
  std::string const cell_name = name_ + "_" + std::to_string(row) + "_" + std::to_string(column);
  std::string found;
  handles::Owned<GList, g_list_free> const children(gtk_container_get_children(GTK_CONTAINER(table_)));
  for (GList* item = children.get(); item != nullptr; item = item->next) {
    if (cell_name == gtk_widget_get_name(GTK_WIDGET(item->data))) found = gtk_label_get_text(GTK_LABEL(item->data));
  }
  return found;
}

void Grid::set_heading(int column, std::string_view text_with_mnemonic, GtkWidget* target) {
  GtkWidget* label = cell(0, column, Align::Left);
  handles::Owned<gchar, g_free> const escaped(g_markup_escape_text(std::string(text_with_mnemonic).c_str(), -1));
  gtk_label_set_markup_with_mnemonic(GTK_LABEL(label), (std::string("<b>") + escaped.get() + "</b>").c_str());
  if (target != nullptr) gtk_label_set_mnemonic_widget(GTK_LABEL(label), target);
}

void Grid::put(int row, int column, GtkWidget* part) {
  auto const left = static_cast<guint>(column);
  auto const top = static_cast<guint>(row);
  gtk_table_attach(GTK_TABLE(table_), part, left, left + 1, top, top + 1, GTK_FILL, GTK_FILL, 0, 0);
}

}  // namespace widgets
