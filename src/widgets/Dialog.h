#pragma once

#include <gtk/gtk.h>

#include <string_view>

#include "widgets/Form.h"
#include "widgets/GtkPtr.h"
#include "widgets/Parts.h"

namespace widgets {

// A modal dialog over the window, its parts one below the other, and one button that ends it.
// Escape and closing the window end it too. Tab reaches every part that takes the focus, the
// button last. The dialog carries `name` as its widget name and `title` as its name for a screen
// reader.
class Dialog final : public Parts {
 public:
  Dialog(Form& form, std::string_view name, std::string_view title, std::string_view close_caption);
  Dialog(Dialog const&) = delete;
  Dialog& operator=(Dialog const&) = delete;
  ~Dialog() = default;

  void add(GtkWidget* part) override;
  // What a screen reader tells about the dialog besides its title.
  void set_description(std::string_view description);
  // Shows the dialog and waits until it is ended; once only.
  void run();

  Form& form() { return form_; }
  GtkWindow* window() const { return GTK_WINDOW(dialog_.get()); }

 private:
  Form& form_;
  WindowPtr dialog_;
  GtkWidget* content_;  // the dialog owns it
};

}  // namespace widgets
