#include "widgets/Grid.h"

#include <algorithm>
#include <vector>

#include "handles/GLibPtr.h"

namespace widgets {
namespace {

// A screen reader meets the grid as a table: its cells in reading order, row by row with the
// headings first, and each cell's column head told by the table interface. GtkTable itself
// lists its children last attached first and tells no columns. The accessible derives from the
// one the accessibility module gives every GtkTable, so that all else it tells stays the same.

struct PlacedCell {
  guint top, left;
  GtkWidget* widget;
};

// The cells of the table in reading order; the headings are row 0.
std::vector<PlacedCell> cells_of(GtkWidget* table) {
  std::vector<PlacedCell> cells;
  if (table == nullptr) return cells;
  handles::GListPtr const children(gtk_container_get_children(GTK_CONTAINER(table)));
  for (GList* item = children.get(); item != nullptr; item = item->next) {
    PlacedCell cell{0, 0, GTK_WIDGET(item->data)};
    gtk_container_child_get(GTK_CONTAINER(table), cell.widget, "top-attach", &cell.top, "left-attach", &cell.left,
                            nullptr);
    cells.push_back(cell);
  }
  std::stable_sort(cells.begin(), cells.end(), [](PlacedCell const& a, PlacedCell const& b) {
    return a.top != b.top ? a.top < b.top : a.left < b.left;
  });
  return cells;
}

GtkWidget* table_of(gpointer accessible) { return gtk_accessible_get_widget(GTK_ACCESSIBLE(accessible)); }

// The position of the cell in row `top` and column `left` among the cells in reading order; -1 for none.
gint index_of(std::vector<PlacedCell> const& cells, guint top, guint left) {
  auto const found =
      std::find_if(cells.begin(), cells.end(), [&](PlacedCell const& c) { return c.top == top && c.left == left; });
  return found == cells.end() ? -1 : static_cast<gint>(found - cells.begin());
}

guint table_size(GtkWidget* table, char const* property) {
  guint size = 0;
  if (table != nullptr) g_object_get(table, property, &size, nullptr);
  return size;
}

// A cell's accessible, named as its parent the table, so that its index in the parent is its
// place in reading order.
AtkObject* cell_accessible(AtkObject* table, GtkWidget* widget) {
  AtkObject* cell = gtk_widget_get_accessible(widget);
  if (cell->accessible_parent != table) atk_object_set_parent(cell, table);
  return cell;
}

AtkObjectClass* accessible_parent_class = nullptr;

gint n_children(AtkObject* accessible) { return static_cast<gint>(cells_of(table_of(accessible)).size()); }

AtkObject* ref_child(AtkObject* accessible, gint i) {
  std::vector<PlacedCell> const cells = cells_of(table_of(accessible));
  if (i < 0 || static_cast<std::size_t>(i) >= cells.size()) return nullptr;
  return ATK_OBJECT(g_object_ref(cell_accessible(accessible, cells[static_cast<std::size_t>(i)].widget)));
}

void initialize(AtkObject* accessible, gpointer widget) {
  accessible_parent_class->initialize(accessible, widget);
  atk_object_set_role(accessible, ATK_ROLE_TABLE);
}

// The table's rows are those below the headings.
AtkObject* ref_at(AtkTable* accessible, gint row, gint column) {
  if (row < 0 || column < 0) return nullptr;
  std::vector<PlacedCell> const cells = cells_of(table_of(accessible));
  gint const at = index_of(cells, static_cast<guint>(row) + 1, static_cast<guint>(column));
  if (at < 0) return nullptr;
  return ATK_OBJECT(g_object_ref(cell_accessible(ATK_OBJECT(accessible), cells[static_cast<std::size_t>(at)].widget)));
}

gint index_at(AtkTable* accessible, gint row, gint column) {
  if (row < 0 || column < 0) return -1;
  return index_of(cells_of(table_of(accessible)), static_cast<guint>(row) + 1, static_cast<guint>(column));
}

gint column_at_index(AtkTable* accessible, gint index) {
  std::vector<PlacedCell> const cells = cells_of(table_of(accessible));
  if (index < 0 || static_cast<std::size_t>(index) >= cells.size()) return -1;
  return static_cast<gint>(cells[static_cast<std::size_t>(index)].left);
}

// A heading is in no row of the table: -1.
gint row_at_index(AtkTable* accessible, gint index) {
  std::vector<PlacedCell> const cells = cells_of(table_of(accessible));
  if (index < 0 || static_cast<std::size_t>(index) >= cells.size()) return -1;
  return static_cast<gint>(cells[static_cast<std::size_t>(index)].top) - 1;
}

gint n_columns(AtkTable* accessible) { return static_cast<gint>(table_size(table_of(accessible), "n-columns")); }

gint n_rows(AtkTable* accessible) {
  guint const rows = table_size(table_of(accessible), "n-rows");
  return rows > 0 ? static_cast<gint>(rows) - 1 : 0;
}

AtkObject* column_header(AtkTable* accessible, gint column) {
  if (column < 0) return nullptr;
  std::vector<PlacedCell> const cells = cells_of(table_of(accessible));
  gint const at = index_of(cells, 0, static_cast<guint>(column));
  return at < 0 ? nullptr : cell_accessible(ATK_OBJECT(accessible), cells[static_cast<std::size_t>(at)].widget);
}

void accessible_class_init(gpointer klass, gpointer /*data*/) {
  accessible_parent_class = ATK_OBJECT_CLASS(g_type_class_peek_parent(klass));
  AtkObjectClass* atk_class = ATK_OBJECT_CLASS(klass);
  atk_class->get_n_children = n_children;
  atk_class->ref_child = ref_child;
  atk_class->initialize = initialize;
}

void table_interface_init(gpointer iface, gpointer /*data*/) {
  auto* table = static_cast<AtkTableIface*>(iface);
  table->ref_at = ref_at;
  table->get_index_at = index_at;
  table->get_column_at_index = column_at_index;
  table->get_row_at_index = row_at_index;
  table->get_n_columns = n_columns;
  table->get_n_rows = n_rows;
  table->get_column_header = column_header;
}

// The accessible type the accessibility module gives a GtkTable; without the module, none that
// is a GtkAccessible, and the grid keeps what GTK gives it.
GType module_table_accessible() {
  AtkObjectFactory* factory = atk_registry_get_factory(atk_get_default_registry(), GTK_TYPE_TABLE);
  return factory != nullptr ? atk_object_factory_get_accessible_type(factory) : G_TYPE_INVALID;
}

GType accessible_type() {
  static GType type = G_TYPE_INVALID;
  if (type == G_TYPE_INVALID) {
    GType const parent = module_table_accessible();
    if (parent == G_TYPE_INVALID || !g_type_is_a(parent, GTK_TYPE_ACCESSIBLE)) return G_TYPE_INVALID;
    GTypeQuery query;
    g_type_query(parent, &query);
    GTypeInfo const info = {static_cast<guint16>(query.class_size),
                            nullptr,
                            nullptr,
                            accessible_class_init,
                            nullptr,
                            nullptr,
                            static_cast<guint16>(query.instance_size),
                            0,
                            nullptr,
                            nullptr};
    type = g_type_register_static(parent, "TablettenGridAccessible", &info, static_cast<GTypeFlags>(0));
    GInterfaceInfo const table_info = {table_interface_init, nullptr, nullptr};
    g_type_add_interface_static(type, ATK_TYPE_TABLE, &table_info);
  }
  return type;
}

AtkObject* (*table_parent_get_accessible)(GtkWidget*) = nullptr;

AtkObject* get_accessible(GtkWidget* widget) {
  GQuark const quark = g_quark_from_static_string("tabletten-grid-accessible");
  auto* accessible = static_cast<AtkObject*>(g_object_get_qdata(G_OBJECT(widget), quark));
  if (accessible != nullptr) return accessible;
  GType const type = accessible_type();
  if (type == G_TYPE_INVALID) return table_parent_get_accessible(widget);
  accessible = ATK_OBJECT(g_object_new(type, nullptr));
  atk_object_initialize(accessible, widget);
  g_object_set_qdata_full(G_OBJECT(widget), quark, accessible, g_object_unref);
  return accessible;
}

void table_class_init(gpointer klass, gpointer /*data*/) {
  GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
  table_parent_get_accessible = widget_class->get_accessible;
  widget_class->get_accessible = get_accessible;
}

// A GtkTable whose accessible is the table above.
GType table_type() {
  static GType type = G_TYPE_INVALID;
  if (type == G_TYPE_INVALID) {
    GTypeQuery query;
    g_type_query(GTK_TYPE_TABLE, &query);
    GTypeInfo const info = {
        static_cast<guint16>(query.class_size),    nullptr, nullptr, table_class_init, nullptr, nullptr,
        static_cast<guint16>(query.instance_size), 0,       nullptr, nullptr};
    type = g_type_register_static(GTK_TYPE_TABLE, "TablettenGrid", &info, static_cast<GTypeFlags>(0));
  }
  return type;
}

GtkWidget* new_table(int rows, int columns) {
  return GTK_WIDGET(g_object_new(table_type(), "n-rows", static_cast<guint>(rows), "n-columns",
                                 static_cast<guint>(columns), "homogeneous", FALSE, nullptr));
}

}  // namespace

Grid::Grid(Parts& parent, std::string_view name, int rows, int columns)
    : name_(name), table_(new_table(rows, columns)) {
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
