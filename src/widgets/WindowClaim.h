#pragma once

#include <gdk/gdk.h>
#include <glib.h>

#include <chrono>
#include <functional>
#include <string>

#include "handles/GLibPtr.h"

namespace widgets {

// This process's claim to show the one window of a supply file on the display: an unmapped X
// window of its own, marked with the process id and host it is given (_NET_WM_PID,
// WM_CLIENT_MACHINE), through which a start asks the window already open to come to the front,
// and which owns the X selection named for the file once this process opens the window itself.
// Everything it hears arrives from the main loop.
class WindowClaim {
 public:
  // What the owner of the selection says of itself: its _NET_WM_PID (0 where none) and its
  // WM_CLIENT_MACHINE (empty where none).
  using Believe = std::function<bool(long pid, std::string const& host)>;

  WindowClaim(std::string const& selection, std::string const& raise_message, long pid, std::string const& host);
  ~WindowClaim();
  WindowClaim(WindowClaim const&) = delete;
  WindowClaim& operator=(WindowClaim const&) = delete;
  WindowClaim(WindowClaim&&) = delete;
  WindowClaim& operator=(WindowClaim&&) = delete;

  // True when the selection's owner, believed by `believe`, answered within `longest_wait` the
  // request to bring its window to the front. Otherwise this claim owns the selection from then
  // on: at once where none owns it, taken over from an owner not believed or not answering.
  bool raise_owner_or_own(Believe const& believe, std::chrono::milliseconds longest_wait);

  // Each request to come to the front, answered from then on, runs `raise` from the main loop,
  // once the answer has gone out.
  void on_raise(std::function<void()> raise) { raise_ = std::move(raise); }

 private:
  static GdkFilterReturn filter(GdkXEvent* native, GdkEvent* event, gpointer self) noexcept;
  static gboolean run_raise(gpointer self) noexcept;
  static gboolean give_up_waiting(gpointer self) noexcept;

  handles::Owned<GdkWindow, gdk_window_destroy> window_;
  unsigned long selection_;
  unsigned long raise_message_;
  std::function<void()> raise_;
  guint raise_source_ = 0;
  // While this claim waits for an owner's answer: the loop it waits in and what it waits for.
  GMainLoop* waiting_ = nullptr;
  guint timer_ = 0;
  unsigned long awaited_owner_ = 0;
  bool answered_ = false;
};

}  // namespace widgets
