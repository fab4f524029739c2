#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>

namespace program {

// A window's place on the session bus, where the reminder asks it to the front: while this
// lives, the name is owned, or waited for while another window owns it, and each call of the
// raise method runs `raise` from the main loop. Everything happens from the main loop, so the
// window starts without waiting for the bus. Without a session bus nothing happens at all.
class RaiseTarget {
 public:
  RaiseTarget(std::string const& bus_name, std::function<void()> raise);
  ~RaiseTarget();
  RaiseTarget(RaiseTarget const&) = delete;
  RaiseTarget& operator=(RaiseTarget const&) = delete;
  RaiseTarget(RaiseTarget&&) = delete;
  RaiseTarget& operator=(RaiseTarget&&) = delete;

 private:
  static void on_bus_acquired(GDBusConnection* bus, gchar const* name, gpointer self) noexcept;
  static void on_method_call(GDBusConnection* bus, gchar const* sender, gchar const* path, gchar const* interface,
                             gchar const* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                             gpointer self) noexcept;

  std::function<void()> raise_;
  GDBusNodeInfo* interface_info_ = nullptr;
  GDBusConnection* bus_ = nullptr;  // the connection the object is exported on, held by the name's owner
  guint object_ = 0;
  guint owner_ = 0;
};

}  // namespace program
