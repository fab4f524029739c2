#pragma once

#include <gtk/gtk.h>

#include <string>
#include <string_view>

#include "Colors.h"
#include "Geometry.h"

namespace widgets {

using supply::Color;
class Container;
class Form;

// Base of every control: a named GTK widget that its container owns. The C++ object only
// borrows it; its destructor disconnects the handlers that point at it.
class Control {
 public:
  Control(Control const&) = delete;
  Control& operator=(Control const&) = delete;

  std::string const& name() const { return name_; }
  GtkWidget* widget() const { return widget_; }

  // Gives this control the keyboard focus; its focus-entered handler runs before this returns.
  void set_focus();
  bool has_focus() const;

 protected:
  // `widget` is what takes the focus and carries the name; `outer` (when given) is what is
  // placed, e.g. a scrolled window around a list.
  Control(Container& parent, std::string_view name, GtkWidget* widget, Rect place, GtkWidget* outer = nullptr);
  ~Control();

  Form& form() const { return form_; }
  double scale() const;
  void apply_font(GtkWidget* target, Font font) const;

 private:
  Form& form_;
  std::string name_;
  GtkWidget* widget_;
};

// GDK colour for a $00BBGGRR value.
GdkColor to_gdk_color(Color color);

// Sets a colour through one of the gtk_widget_modify_* functions; clDefault gives back the theme's.
using ColorModifier = void (*)(GtkWidget*, GtkStateType, GdkColor const*);
void modify_color(GtkWidget* widget, ColorModifier modify, Color color);

}  // namespace widgets
