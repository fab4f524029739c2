#include "widgets/Label.h"

#include <algorithm>

#include "widgets/Container.h"
#include "widgets/GtkPtr.h"

namespace widgets {

namespace {

// A fixed-size label keeps its natural size inside a frame of the fixed size, so its text can
// be aligned in that frame (GtkMisc alignment has no room to act on a forced size).
GtkWidget* fixed_frame_for(GtkWidget* label, Sizing sizing, Alignment alignment) {
  if (sizing != Sizing::Fixed) return nullptr;
  GtkWidget* frame = gtk_alignment_new(alignment == Alignment::Right ? 1.0F : 0.0F, 0.0F, 0.0F, 0.0F);
  gtk_container_add(GTK_CONTAINER(frame), label);
  return frame;
}

}  // namespace

Label::Label(Container& parent, std::string_view name, Rect place, Font font, std::string_view caption, Sizing sizing,
             Alignment alignment)
    : Label(parent, name, place, font, sizing, alignment, gtk_label_new(std::string(caption).c_str())) {}

Label::Label(Container& parent, std::string_view name, Rect place, Font font, Sizing sizing, Alignment alignment,
             GtkWidget* label)
    : Control(parent, name, label, sizing == Sizing::Fixed ? place : Rect{place.left, place.top, 0, 0},
              fixed_frame_for(label, sizing, alignment)),
      place_(place),
      placed_(sizing == Sizing::Fixed ? gtk_widget_get_parent(label) : label),
      fixed_(sizing == Sizing::Fixed) {
  gtk_misc_set_alignment(GTK_MISC(widget()), 0.0F, 0.0F);
  apply_font(widget(), font);
  fit_text();
}

void Label::set_caption(std::string_view caption) {
  std::string const text(caption);
  if (text == gtk_label_get_text(GTK_LABEL(widget()))) return;
  gtk_label_set_text(GTK_LABEL(widget()), text.c_str());
  fit_text();
}

// The label's font stays as it is for a text that fits; only a wider one is set smaller.
void Label::fit_text() {
  if (!fixed_) return;
  int const width = text_width(caption());
  int const room = scaled(place_.width, scale());
  if (width <= room || width <= 0) {
    gtk_label_set_attributes(GTK_LABEL(widget()), nullptr);
    return;
  }
  // Pango rounds the scaled glyphs' positions: a little less than the exact ratio stays inside.
  double const ratio = (static_cast<double>(room) - 1.0) / static_cast<double>(width);
  PangoAttrList* attributes = pango_attr_list_new();
  pango_attr_list_insert(attributes, pango_attr_scale_new(ratio));
  gtk_label_set_attributes(GTK_LABEL(widget()), attributes);
  pango_attr_list_unref(attributes);
}

std::string Label::caption() const { return gtk_label_get_text(GTK_LABEL(widget())); }

void Label::set_font_color(Color color) {
  if (color == font_color_) return;
  font_color_ = color;
  modify_color(widget(), gtk_widget_modify_fg, color);
}

void Label::set_visible(bool visible) {
  if (visible == this->visible()) return;
  if (visible) {
    gtk_widget_show(widget());
  } else {
    gtk_widget_hide(widget());
  }
}

bool Label::visible() const { return gtk_widget_get_visible(widget()) != FALSE; }

int Label::text_width(std::string_view text) const {
  // A layout of the label's own context measures with its font and unrounded glyph positions,
  // as the label lays out its text, at the font's own size; before the label is shown its style,
  // and so its font, may not be applied yet.
  gtk_widget_ensure_style(widget());
  GObjectPtr<PangoLayout> layout(gtk_widget_create_pango_layout(widget(), std::string(text).c_str()));
  PangoRectangle logical;
  pango_layout_get_extents(layout.get(), nullptr, &logical);
  return PANGO_PIXELS_CEIL(logical.width);
}

int Label::shown_text_width() const {
  PangoRectangle logical;
  pango_layout_get_extents(gtk_label_get_layout(GTK_LABEL(widget())), nullptr, &logical);
  return PANGO_PIXELS_CEIL(logical.width);
}

int Label::overrun(std::string_view text) const {
  return std::max(0, text_width(text) - scaled(place_.width, scale()));
}

void Label::shift_right(int pixels) { move_scaled(placed_, place_, scale(), pixels); }

}  // namespace widgets
