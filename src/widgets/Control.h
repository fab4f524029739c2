#pragma once

#include <gtk/gtk.h>

#include <string>
#include <string_view>

#include "widgets/Color.h"
#include "widgets/Geometry.h"

namespace widgets {

class Container;
class Form;

// Base of every control: a named GTK widget that its container owns. The C++ object only
// borrows it; the signal connections of a control are members of it and end with it.
class Control {
 public:
  Control(Control const&) = delete;
  Control& operator=(Control const&) = delete;

  [[nodiscard]] std::string const& name() const { return name_; }
  [[nodiscard]] GtkWidget* widget() const { return widget_; }
  // What stands for this control in the window's tab order and in its parent's layout: the
  // widget itself or what it is wrapped in (a list's scrolled window, a button's own window).
  [[nodiscard]] GtkWidget* tab_stop() const { return placed_; }

  // Gives this control the keyboard focus; its focus-entered handler runs before this returns.
  void set_focus();
  [[nodiscard]] bool has_focus() const;

  // What assistive technology (a screen reader) tells about this control. Setting the text it
  // already has does nothing, so a re-evaluation that changes nothing costs no work and sends
  // no event to a reader.
  void set_accessible_name(std::string_view name);
  void set_accessible_description(std::string_view description);
  // As a reader sees them: without a name of its own, a control may carry one from its text.
  [[nodiscard]] std::string accessible_name() const;
  [[nodiscard]] std::string accessible_description() const;
  [[nodiscard]] AtkRole accessible_role() const;

  // The text shown while the pointer rests on the control. A reader is told the description
  // this control was given, never the tooltip in its place. An empty text shows none.
  void set_tooltip(std::string_view text);

 protected:
  // `widget` is what takes the focus and carries the name; `outer` (when given) is what is
  // placed, e.g. a scrolled window around a list.
  Control(Container& parent, std::string_view name, GtkWidget* widget, Rect place, GtkWidget* outer = nullptr);
  ~Control() = default;

  [[nodiscard]] Form& form() const { return form_; }
  [[nodiscard]] double scale() const;
  void apply_font(GtkWidget* target, Font font) const;
  void set_accessible_role(AtkRole role);

 private:
  [[nodiscard]] AtkObject* accessible() const { return gtk_widget_get_accessible(widget_); }

  Form& form_;
  std::string name_;
  GtkWidget* widget_;
  GtkWidget* placed_;
  // The texts last given, to compare against before touching the accessible object.
  std::string accessible_name_;
  std::string accessible_description_;
};

// GDK colour for a $00BBGGRR value.
GdkColor to_gdk_color(Color color);

// Sets a colour through one of the gtk_widget_modify_* functions; clDefault gives back the theme's.
using ColorModifier = void (*)(GtkWidget*, GtkStateType, GdkColor const*);
void modify_color(GtkWidget* widget, ColorModifier modify, Color color);

}  // namespace widgets
