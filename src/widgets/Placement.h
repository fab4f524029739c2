#pragma once

#include <gtk/gtk.h>

#include <optional>

#include "handles/SignalConnection.h"
#include "widgets/Geometry.h"
#include "widgets/WorkArea.h"

namespace widgets {

// Where the program's window opens, and the scale its client area is laid out at.
// Size: the client area and everything on it are laid out at `scale`, unless the window with its
// frame would then not fit into the work area of the monitor its layout place lies on: then at
// the largest scale at which it does, one factor for every place, size and font.
// Placement: the window opens at its place from the layout where the whole of it, with the frame
// a window manager puts around it, fits into the work area of that place's monitor; elsewhere it
// moves the least distance that makes it fit. One larger than the work area keeps its top-left
// corner inside. A window manager tells the frame before the window maps where it can; the
// window is checked once more as the X server maps it, the frame known then.
class Placement {
 public:
  // Realizes `window`, whose child is `client_area`, and gives the client area its fixed size
  // at the scale that fits; `client` at 96 DPI, `scale` the screen's. The window outlives this.
  Placement(GtkWindow* window, GtkWidget* client_area, Rect client, double scale);
  Placement(Placement const&) = delete;
  Placement& operator=(Placement const&) = delete;
  ~Placement() = default;

  // What every place, size and font of the layout is multiplied by.
  [[nodiscard]] double scale() const { return scale_; }

  // Moves the window where it fits the work area, with the frame as far as it is known.
  void place();

 private:
  // Gives the client area its size at the scale, fixed.
  void set_fixed_size(Rect client);
  // Lowers the scale as far as the window with its frame needs to fit its monitor's work area.
  void fit_scale(Rect client);

  static gboolean handle_mapped(GtkWidget* widget, GdkEvent* event, gpointer self) noexcept;

  GtkWindow* window_;
  GtkWidget* client_area_;  // the window owns it
  double scale_;
  GdkPoint place_{};                   // where the layout puts the frame's top-left corner, in screen pixels
  std::optional<WorkArea> work_area_;  // read as the window is made
  std::optional<FrameExtents> frame_;
  bool checked_at_map_ = false;
  handles::SignalConnection mapped_;
};

}  // namespace widgets
