// Tells of a suspend and a resume as logind does: owns logind's name on the system bus that
// DBUS_SYSTEM_BUS_ADDRESS names and sends PrepareForSleep(true), then PrepareForSleep(false),
// then ends once both have left.
//   fake_login_manager
#include <gio/gio.h>

#include <initializer_list>

#include "handles/GLibPtr.h"

int main() {
  GError* raw_error = nullptr;
  handles::GObjectPtr<GDBusConnection> const bus(g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &raw_error));
  handles::GErrorPtr const bus_error(raw_error);
  if (!bus) return 1;
  handles::GVariantPtr const owned(
      g_dbus_connection_call_sync(bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                  "RequestName", g_variant_new("(su)", "org.freedesktop.login1", 4U),
                                  G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr));
  guint32 result = 0;
  if (owned) g_variant_get(owned.get(), "(u)", &result);
  if (result != 1) return 1;
  for (bool const going_to_sleep : {true, false}) {
    if (g_dbus_connection_emit_signal(bus.get(), nullptr, "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                                      "PrepareForSleep", g_variant_new("(b)", static_cast<gboolean>(going_to_sleep)),
                                      nullptr) == FALSE) {
      return 1;
    }
  }
  return g_dbus_connection_flush_sync(bus.get(), nullptr, nullptr) != FALSE ? 0 : 1;
}
