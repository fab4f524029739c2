#pragma once

#include <gtk/gtk.h>

#include <memory>

namespace widgets {

// Owners of the C handles the layer creates and does not hand over to a container.
struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GFreeDeleter {
  void operator()(gpointer memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;

struct PangoFontDescriptionFree {
  void operator()(PangoFontDescription* description) const { pango_font_description_free(description); }
};
using FontDescriptionPtr = std::unique_ptr<PangoFontDescription, PangoFontDescriptionFree>;

// A list whose cells are freed; the data they point at belongs to someone else.
struct GListFree {
  void operator()(GList* list) const { g_list_free(list); }
};
using GListPtr = std::unique_ptr<GList, GListFree>;

struct TreePathFree {
  void operator()(GtkTreePath* path) const { gtk_tree_path_free(path); }
};
using TreePathPtr = std::unique_ptr<GtkTreePath, TreePathFree>;

struct CairoDestroy {
  void operator()(cairo_t* context) const { cairo_destroy(context); }
};
using CairoPtr = std::unique_ptr<cairo_t, CairoDestroy>;

// A top-level window belongs to GTK's list of windows until it is destroyed; no unref frees it.
struct WidgetDestroy {
  void operator()(GtkWidget* window) const { gtk_widget_destroy(window); }
};
using WindowPtr = std::unique_ptr<GtkWidget, WidgetDestroy>;

}  // namespace widgets
