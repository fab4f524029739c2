// The baseline for start-up and memory: a bare GTK 2 window with the same controls as the
// program's window (same places, sizes and fonts) and no logic. At its first paint it prints the
// monotonic time in nanoseconds and ends. For startup_bench.
#include <gtk/gtk.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <initializer_list>

#include "FirstPaint.h"

namespace {

// The container that put() places widgets into. main must create it before the first label() or
// put() call, since both work on this pointer without checking it.
GtkWidget* fixed = nullptr;

// Coordinates are pixels from the top left corner of fixed. A width of 0 leaves the widget its
// natural size; only the width is tested, so a height given alone has no effect.
void put(GtkWidget* widget, int left, int top, int width = 0, int height = 0) {
  if (width > 0) gtk_widget_set_size_request(widget, width, height);
  gtk_fixed_put(GTK_FIXED(fixed), widget, left, top);
}

// The height is in pixels, not points: an absolute size counts in units of 1/PANGO_SCALE pixel, so
// 16 becomes 16384 and the text stays equally large at any screen resolution. GTK copies the
// description, which is why it is freed here.
void set_font(GtkWidget* widget, int height, bool bold) {
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, "Arial");
  pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_absolute_size(font, height * PANGO_SCALE);
  gtk_widget_modify_font(widget, font);
  pango_font_description_free(font);
}

GtkWidget* label(char const* text, int left, int top, bool bold = false) {
  GtkWidget* widget = gtk_label_new(text);
  set_font(widget, 16, bold);
  put(widget, left, top);
  return widget;
}

// The font goes to the label inside the button, because a style set on the button itself does not
// reach its child. Heights above 16 are bold: the arrows at 19 are, the texts at 16 are not.
GtkWidget* button(char const* text, int height) {
  GtkWidget* widget = gtk_button_new_with_label(text);
  set_font(gtk_bin_get_child(GTK_BIN(widget)), height, height > 16);
  return widget;
}

// The circle has its centre at (16, 12) and radius 12, so it covers x 4 to 28 and y 0 to 24 and
// just fits the 33 by 25 areas it is connected to. TRUE ends the handling of the event.
gboolean draw_circle(GtkWidget* widget, GdkEventExpose* /*event*/, gpointer /*data*/) {
  cairo_t* cr = gdk_cairo_create(gtk_widget_get_window(widget));
  cairo_arc(cr, 16, 12, 12, 0, 2 * M_PI);
  cairo_set_source_rgb(cr, 0, 0.5, 0);
  cairo_fill(cr);
  cairo_destroy(cr);
  return TRUE;
}

gboolean first_paint(GtkWidget* /*window*/, GdkEventExpose* /*event*/, gpointer /*data*/) {
  report_first_paint_and_quit();
  return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Wie lange komme ich mit meinen Tabletten aus ?");
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  gtk_window_move(GTK_WINDOW(window), 350, 250);
  fixed = gtk_fixed_new();
  gtk_widget_set_size_request(fixed, 737, 507);
  gtk_container_add(GTK_CONTAINER(window), fixed);

  for (char const* text : {"Heutiges Datum:", "heute", "Speicherdatum:", "noch keines", "Tage vergangen:", "0"}) {
    static int left = 16;
    label(text, left, 8);
    left += 110;
  }
  label("Medikament", 16, 40, true);
  label("Einnahme", 288, 40, true);
  label("Vorrat", 405, 40, true);
  label("Tage", 506, 40, true);
  label("Datum", 589, 40, true);
  label("zum Ändern den Bearbeiten-Button drücken", 16, 408);
  label("(optimaler Zeitpunkt: heute)", 328, 408);

  int const tops[] = {78, 112, 144, 176, 208, 240, 272, 304, 336, 368};
  for (int top : tops) {
    GtkWidget* name = gtk_entry_new();
    set_font(name, 16, false);
    put(name, 16, top, 264, 26);
    GtkListStore* store = gtk_list_store_new(1, G_TYPE_STRING);
    for (char const* dose : {"wählen", "¼ tgl.", "½ tgl.", "1 tgl.", "2 tgl.", "3 tgl."}) {
      GtkTreeIter row;
      gtk_list_store_append(store, &row);
      gtk_list_store_set(store, &row, 0, dose, -1);
    }
    GtkWidget* list = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
    g_object_unref(store);
    gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(list), FALSE);
    gtk_tree_view_insert_column_with_attributes(GTK_TREE_VIEW(list), -1, "", gtk_cell_renderer_text_new(), "text", 0,
                                                nullptr);
    set_font(list, 16, false);
    GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    gtk_container_add(GTK_CONTAINER(scroller), list);
    put(scroller, 288, top, 100, 25);
    GtkWidget* stock = gtk_entry_new();
    set_font(stock, 16, false);
    put(stock, 405, top, 72, 26);
    for (int const left : {506, 589}) {
      GtkWidget* frame = gtk_alignment_new(1, 0, 0, 0);
      GtkWidget* figure = gtk_label_new("???");
      set_font(figure, 16, false);
      gtk_container_add(GTK_CONTAINER(frame), figure);
      put(frame, left, top + 5, left == 506 ? 40 : 80, 18);
    }
    GtkWidget* lamp = gtk_drawing_area_new();
    g_signal_connect(lamp, "expose-event", G_CALLBACK(draw_circle), nullptr);
    put(lamp, 685, top, 33, 25);
  }

  GtkWidget* up_down = gtk_event_box_new();
  put(up_down, 186, 435, 90, 68);
  GtkWidget* up_down_fixed = gtk_fixed_new();
  gtk_container_add(GTK_CONTAINER(up_down), up_down_fixed);
  GtkWidget* up = button("\u2B06\uFE0F", 19);
  gtk_widget_set_size_request(up, 75, 28);
  gtk_fixed_put(GTK_FIXED(up_down_fixed), up, 7, 3);
  GtkWidget* down_box = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(down_box), button("\u2B07\uFE0F", 19));
  put(down_box, 193, 469, 75, 28);
  GtkWidget* save = gtk_event_box_new();
  put(save, 8, 461, 144, 42);
  GtkWidget* save_fixed = gtk_fixed_new();
  gtk_container_add(GTK_CONTAINER(save), save_fixed);
  GtkWidget* edit = button("Bearbeiten", 16);
  gtk_widget_set_size_request(edit, 131, 25);
  gtk_fixed_put(GTK_FIXED(save_fixed), edit, 8, 8);
  put(button("Planen …", 16), 285, 472, 131, 25);
  put(button("Verlauf …", 16), 425, 472, 131, 25);
  put(button("OK", 16), 565, 472, 131, 25);
  GtkWidget* save_lamp = gtk_drawing_area_new();
  g_signal_connect(save_lamp, "expose-event", G_CALLBACK(draw_circle), nullptr);
  put(save_lamp, 64, 432, 33, 25);

  g_signal_connect_after(window, "expose-event", G_CALLBACK(first_paint), nullptr);
  gtk_widget_show_all(window);
  gtk_window_present(GTK_WINDOW(window));
  gtk_main();
  return 0;
}
