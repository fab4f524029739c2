#include "program/RaiseTarget.h"

#include <gio/gio.h>
#include <glib.h>

#include <functional>
#include <string>
#include <utility>

#include "program/WindowBusName.h"

namespace program {
namespace {

// Whether this process finds a session bus without one being started for it: without an
// address GLib would start a bus of its own for the X display, which would outlive the window.
bool session_bus_known() {
  char const* const address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address != nullptr && *address != '\0') return true;
  char const* const runtime = g_getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == '\0') return false;
  std::string const socket = std::string(runtime) + "/bus";
  return g_file_test(socket.c_str(), G_FILE_TEST_EXISTS) != FALSE;
}

std::string introspection_xml() {
  WindowBusObject const object = window_bus_object();
  return std::string("<node><interface name='") + object.interface + "'><method name='" + object.raise_method +
         "'/></interface></node>";
}

}  // namespace

RaiseTarget::RaiseTarget(std::string const& bus_name, std::function<void()> raise) : raise_(std::move(raise)) {
  if (!session_bus_known()) return;
  // The description is our own constant text: it cannot fail to parse.
  interface_info_ = g_dbus_node_info_new_for_xml(introspection_xml().c_str(), nullptr);
  // Queued behind a window that owns the name already: that one stays the one raised, and this
  // one takes over once that one ends.
  owner_ = g_bus_own_name(G_BUS_TYPE_SESSION, bus_name.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE, &on_bus_acquired, nullptr,
                          nullptr, this, nullptr);
}

RaiseTarget::~RaiseTarget() {
  if (object_ != 0) g_dbus_connection_unregister_object(bus_, object_);
  if (owner_ != 0) g_bus_unown_name(owner_);
  if (interface_info_ != nullptr) g_dbus_node_info_unref(interface_info_);
}

// The object is there before the name is: a caller who finds the name finds the method.
void RaiseTarget::on_bus_acquired(GDBusConnection* bus, gchar const* /*name*/, gpointer self) noexcept {
  static GDBusInterfaceVTable const methods{&RaiseTarget::on_method_call, nullptr, nullptr, {}};
  auto* const target = static_cast<RaiseTarget*>(self);
  target->bus_ = bus;
  target->object_ = g_dbus_connection_register_object(
      bus, window_bus_object().path, target->interface_info_->interfaces[0], &methods, target, nullptr, nullptr);
}

// The caller has its answer before the window comes forward: reading the file again may show a
// box that waits for the user, and the caller would take the silence for no window.
void RaiseTarget::on_method_call(GDBusConnection* /*bus*/, gchar const* /*sender*/, gchar const* /*path*/,
                                 gchar const* /*interface*/, gchar const* /*method*/, GVariant* /*parameters*/,
                                 GDBusMethodInvocation* invocation, gpointer self) noexcept {
  g_dbus_method_invocation_return_value(invocation, nullptr);
  auto* const target = static_cast<RaiseTarget*>(self);
  if (target->raise_) target->raise_();
}

}  // namespace program
