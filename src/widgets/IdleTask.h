#pragma once

#include <glib.h>

#include <functional>

namespace widgets {

// Work that waits until the event loop has nothing more urgent to do: what the window system
// asked to be drawn is drawn first. Destroying the task drops work not yet run.
class IdleTask final {
 public:
  IdleTask() = default;
  IdleTask(IdleTask const&) = delete;
  IdleTask& operator=(IdleTask const&) = delete;
  ~IdleTask();

  // Runs `work` once when the loop is idle; work asked for earlier and not yet run is replaced.
  void run_once(std::function<void()> work);

 private:
  static gboolean run(gpointer self) noexcept;

  guint source_ = 0;
  std::function<void()> work_;
};

}  // namespace widgets
