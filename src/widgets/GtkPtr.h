#pragma once

#include <gtk/gtk.h>

#include <memory>

#include "handles/GLibPtr.h"

namespace widgets {

// Owners of the C handles the layer creates and does not hand over to a container: GLib's own
// and those of GTK, Pango and cairo.
using handles::GListPtr;
using handles::GObjectPtr;

struct PangoFontDescriptionFree {
  void operator()(PangoFontDescription* description) const { pango_font_description_free(description); }
};
using FontDescriptionPtr = std::unique_ptr<PangoFontDescription, PangoFontDescriptionFree>;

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
