#include "widgets/Control.h"

#include "widgets/Container.h"
#include "widgets/Form.h"
#include "widgets/GtkPtr.h"

namespace widgets {

Control::Control(Container& parent, std::string_view name, GtkWidget* widget, Rect place, GtkWidget* outer)
    : form_(parent.form()), name_(name), widget_(widget), placed_(outer != nullptr ? outer : widget) {
  gtk_widget_set_name(widget_, name_.c_str());
  parent.put(placed_, place);
}

double Control::scale() const { return form_.scale(); }

void Control::set_focus() { form_.focus(*this); }

bool Control::has_focus() const { return form_.has_focus(*this); }

void Control::set_accessible_name(std::string_view name) {
  // The copy starts out empty, so an empty name given first changes nothing and leaves the widget
  // whatever name it has from its text.
  if (name == accessible_name_) return;
  accessible_name_ = name;
  // AT-SPI carries only valid UTF-8.
  atk_object_set_name(accessible(), std::string(name).c_str());
}

void Control::set_accessible_description(std::string_view description) {
  if (description == accessible_description_) return;
  accessible_description_ = description;
  atk_object_set_description(accessible(), std::string(description).c_str());
}

std::string Control::accessible_name() const {
  char const* text = atk_object_get_name(accessible());
  return text != nullptr ? text : "";
}

std::string Control::accessible_description() const {
  char const* text = atk_object_get_description(accessible());
  return text != nullptr ? text : "";
}

void Control::set_tooltip(std::string_view text) {
  // An empty text is no tooltip at all, not an empty one that shows.
  gtk_widget_set_tooltip_text(widget_, text.empty() ? nullptr : std::string(text).c_str());
  // GTK's accessibility bridge tells the tooltip where no description was set; one set, empty
  // or not, keeps it out.
  atk_object_set_description(accessible(), accessible_description_.c_str());
}

AtkRole Control::accessible_role() const { return atk_object_get_role(accessible()); }

void Control::set_accessible_role(AtkRole role) { atk_object_set_role(accessible(), role); }

void Control::apply_font(GtkWidget* target, Font font) const {
  FontDescriptionPtr description(pango_font_description_new());
  pango_font_description_set_family(description.get(), font.family);
  pango_font_description_set_weight(description.get(), font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  // An absolute size is in pixels times PANGO_SCALE (1024): height 16 at scale 1.5 is 24 pixels,
  // passed as 24576.
  pango_font_description_set_absolute_size(description.get(), font.height * scale() * PANGO_SCALE);
  gtk_widget_modify_font(target, description.get());
  // Unrounded glyph positions make text widths scale with the screen like the coordinates do,
  // so a text that fits its place at 96 DPI fits it at any DPI.
  pango_context_set_round_glyph_positions(gtk_widget_get_pango_context(target), FALSE);
}

GdkColor to_gdk_color(Color color) {
  // The factor 257 spreads 8 bits evenly over 16, so 0xFF becomes 0xFFFF. Red is the lowest byte:
  // clGreen, 0x00008000, gives red 0, green 0x8080, blue 0.
  auto const channel = [color](int shift) { return static_cast<guint16>(((color >> shift) & 0xFFu) * 257u); };
  return GdkColor{0, channel(0), channel(8), channel(16)};
}

void modify_color(GtkWidget* widget, ColorModifier modify, Color color) {
  // clDefault has to be caught before the conversion, which would ignore its high bit and produce
  // black.
  if (color == clDefault) {
    modify(widget, GTK_STATE_NORMAL, nullptr);
  } else {
    GdkColor const gdk = to_gdk_color(color);
    modify(widget, GTK_STATE_NORMAL, &gdk);
  }
}

}  // namespace widgets
