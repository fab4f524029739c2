#pragma once

#include <gtk/gtk.h>

#include <string_view>

#include "handles/SignalConnection.h"
#include "widgets/Parts.h"

namespace widgets {

// Parts of a dialog, one below the other, that scroll inside it. As large as its parts where the
// dialog fits its screen; where it would not, the dialog gives it less room, and the parts scroll
// there, each part the keyboard reaches scrolled into view. It carries `name` as its widget name.
class ScrolledParts final : public Parts {
 public:
  ScrolledParts(Parts& parent, std::string_view name);
  ScrolledParts(ScrolledParts const&) = delete;
  ScrolledParts& operator=(ScrolledParts const&) = delete;
  ~ScrolledParts() = default;

  void add(GtkWidget* part) override;

 private:
  static void handle_size_request(GtkWidget* scrolled, GtkRequisition* requisition, gpointer self) noexcept;

  GtkWidget* scrolled_;  // its parent owns it
  GtkWidget* box_;       // the scrolled window owns it
  handles::SignalConnection size_request_;
};

}  // namespace widgets
