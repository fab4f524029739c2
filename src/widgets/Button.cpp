#include "widgets/Button.h"

namespace widgets {
namespace {

// A button lying over a panel needs a window of its own to be drawn above the panel's.
GtkWidget* wrapper_for(GtkWidget* button, Button::Stacking stacking) {
  if (stacking != Button::Stacking::Above) return nullptr;
  GtkWidget* box = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(box), button);
  return box;
}

}  // namespace

Button::Button(Container& parent, std::string_view name, Rect place, Font font, std::string_view caption,
               Stacking stacking)
    : Button(parent, name, place, font, caption, stacking, gtk_button_new()) {}

Button::Button(Container& parent, std::string_view name, Rect place, Font font, std::string_view caption,
               Stacking stacking, GtkWidget* button)
    : Control(parent, name, button, place, wrapper_for(button, stacking)),
      label_(gtk_label_new_with_mnemonic(std::string(caption).c_str())),
      clicked_(handles::connect_signal(button, "clicked", handle_clicked, this)) {
  gtk_container_add(GTK_CONTAINER(button), label_);
  // The label is the button's own child, so Alt and the underlined letter press the button.
  gtk_label_set_mnemonic_widget(GTK_LABEL(label_), button);
  apply_font(label_, font);
}

void Button::set_caption(std::string_view caption) {
  std::string const text(caption);
  if (text != gtk_label_get_label(GTK_LABEL(label_))) gtk_label_set_text_with_mnemonic(GTK_LABEL(label_), text.c_str());
}

std::string Button::caption() const { return gtk_label_get_text(GTK_LABEL(label_)); }

void Button::click() { gtk_button_clicked(GTK_BUTTON(widget())); }

void Button::handle_clicked(GtkButton* /*button*/, gpointer self) noexcept {
  auto& button = *static_cast<Button*>(self);
  // Until on_click() has been called the handler is empty; calling it would throw, which ends the
  // program in a noexcept function.
  if (button.click_handler_) button.click_handler_();
}

}  // namespace widgets
