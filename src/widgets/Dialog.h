#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <string_view>
#include <vector>

#include "handles/SignalConnection.h"
#include "widgets/Form.h"
#include "widgets/GtkPtr.h"
#include "widgets/Parts.h"

namespace widgets {

// A modal dialog over the window, its parts one below the other, and one button that ends it.
// Escape and closing the window end it too. Tab reaches every part that takes the focus, the
// button last. The dialog carries `name` as its widget name and `title` as its name for a screen
// reader.
// On the screen: the dialog, with the frame a window manager puts around it, lies wholly in the
// work area of the window's monitor, centred over the window as far as that allows, whenever its
// size changes too. Where its parts would make it larger than that work area, the parts that
// scroll (lists, ScrolledParts) get less room and scroll inside it; the other parts and the
// button keep their size.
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
  [[nodiscard]] GtkWindow* window() const { return GTK_WINDOW(dialog_.get()); }

 private:
  // Reads the work area and the dialog's frame, and puts the dialog centred over the window.
  void place();

  // The room a vertical scroll bar takes beside a part that scrolls.
  [[nodiscard]] int scroll_bar_width() const;
  // Moves the shown dialog into the work area by the least distance, where it is not inside.
  void keep_inside(GtkWidget* dialog) const;

  static void handle_size_request(GtkWidget* dialog, GtkRequisition* requisition, gpointer self) noexcept;
  static gboolean handle_mapped(GtkWidget* dialog, GdkEvent* event, gpointer self) noexcept;
  static gboolean handle_configure(GtkWidget* dialog, GdkEventConfigure* event, gpointer self) noexcept;

  Form& form_;
  WindowPtr dialog_;
  GtkWidget* content_;                     // the dialog owns it
  std::optional<GdkRectangle> work_area_;  // read as the dialog is placed
  FrameExtents frame_;                     // as far as the window manager has told it
  std::optional<GdkPoint> mapped_size_;    // width and height since the dialog showed
  std::vector<handles::SignalConnection> signals_;
};

}  // namespace widgets
