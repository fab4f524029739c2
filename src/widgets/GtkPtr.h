#pragma once

#include <gtk/gtk.h>

#include <memory>

#include "handles/GLibPtr.h"

namespace widgets {

// Owners of the C handles the layer creates and does not hand over to a container: GLib's own
// and those of GTK, Pango and cairo.
using handles::GListPtr;
using handles::GObjectPtr;

using FontDescriptionPtr = handles::Owned<PangoFontDescription, pango_font_description_free>;
using TreePathPtr = handles::Owned<GtkTreePath, gtk_tree_path_free>;
using CairoPtr = handles::Owned<cairo_t, cairo_destroy>;
// A top-level window belongs to GTK's list of windows until it is destroyed; no unref frees it.
using WindowPtr = handles::Owned<GtkWidget, gtk_widget_destroy>;

}  // namespace widgets
