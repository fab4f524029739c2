#include "widgets/TextLine.h"

namespace widgets {

TextLine::TextLine(Parts& parent, std::string_view name, std::string_view text) : label_(gtk_label_new(nullptr)) {
  gtk_widget_set_name(label_, std::string(name).c_str());
  gtk_misc_set_alignment(GTK_MISC(label_), 0.0F, 0.5F);
  gtk_label_set_line_wrap(GTK_LABEL(label_), TRUE);
  parent.add(label_);
  set_text(text);
}

void TextLine::set_text(std::string_view text) {
  std::string const shown(text);
  gtk_label_set_text(GTK_LABEL(label_), shown.c_str());
  // An empty line would still take a line's height and the box's spacing.
  gtk_widget_set_no_show_all(label_, shown.empty() ? TRUE : FALSE);
  if (shown.empty()) {
    gtk_widget_hide(label_);
  } else {
    gtk_widget_show(label_);
  }
}

std::string TextLine::text() const { return gtk_label_get_text(GTK_LABEL(label_)); }

}  // namespace widgets
