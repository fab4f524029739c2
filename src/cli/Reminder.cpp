#include "cli/Reminder.h"

#include <gio/gio.h>
#include <glib-object.h>
#include <glib.h>
#include <unistd.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include "cli/ReminderText.h"
#include "cli/StandardError.h"
#include "cli/WindowStart.h"
#include "handles/GLibPtr.h"
#include "program/BuildFacts.h"
#include "program/ExitCode.h"
#include "program/OpenedSupply.h"
#include "program/UseEstimates.h"

namespace cli {
namespace {

// The icon's name in the icon theme, as the install puts it there.
constexpr char const* kIconName = program::kAppId;
// The menu entry's file name without ".desktop", as the hint names it.
constexpr char const* kDesktopEntry = program::kAppId;
constexpr char const* kDefaultAction = "default";
constexpr char const* kOpenAction = "open";
constexpr char const* kOpenLabel = "Öffnen";
// An answer that has not come by then is not coming (the notification was lost, or nobody is
// there); the next login reminds again.
constexpr guint kLongestWaitSeconds = 12U * 60U * 60U;

// The session's notification service, as every server of it is reached on the bus.
constexpr char const* kServerName = "org.freedesktop.Notifications";
constexpr char const* kServerPath = "/org/freedesktop/Notifications";
constexpr char const* kServerInterface = "org.freedesktop.Notifications";
// The bus itself, as every program on it reaches it.
constexpr char const* kBusName = "org.freedesktop.DBus";
constexpr char const* kBusPath = "/org/freedesktop/DBus";
constexpr char const* kBusPeerInterface = "org.freedesktop.DBus.Peer";
// The program's name as the server shows it beside the notification.
constexpr char const* kAppName = "Tabletten";
// Urgency levels as the server reads them; the reminder never sends the lowest.
constexpr guchar kUrgencyNormal = 1;
constexpr guchar kUrgencyCritical = 2;
// The server's own rule for how long a notification stays.
constexpr gint32 kServerExpiry = -1;

// A call to the notification service with the bus's default timeout; the reply, or empty when
// there is no such server or it refused.
handles::GVariantPtr call_server(GDBusConnection* bus, char const* method, GVariant* arguments,
                                 GVariantType const* reply_type) {
  GError* raw_error = nullptr;
  handles::GVariantPtr reply(g_dbus_connection_call_sync(bus, kServerName, kServerPath, kServerInterface, method,
                                                         arguments, reply_type, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                                                         &raw_error));
  handles::GErrorPtr const error(raw_error);
  return reply;
}

// What the server offers beyond plain text.
struct ServerCapabilities {
  bool actions = false;      // it shows buttons and tells which one was chosen
  bool body_markup = false;  // it reads the body as markup, where "<" and "&" begin tags and entities
};

// Nothing beyond plain text when there is no such server or it refused.
ServerCapabilities server_capabilities(GDBusConnection* bus) {
  handles::GVariantPtr const reply = call_server(bus, "GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"));
  if (!reply) return {};
  gchar const** raw_capabilities = nullptr;
  g_variant_get(reply.get(), "(^a&s)", &raw_capabilities);
  // The array is ours; the strings it points at belong to the reply.
  handles::GFreePtr<gchar const*> const capabilities(raw_capabilities);
  return {.actions = g_strv_contains(capabilities.get(), "actions") != FALSE,
          .body_markup = g_strv_contains(capabilities.get(), "body-markup") != FALSE};
}

// The watch on whether the server still holds its name on the bus, given back when this is
// destroyed. `vanished` runs from the main loop while the watch lasts, once the name has no
// owner, at once if it has none now; `data` must live as long.
class ServerPresence {
 public:
  ServerPresence(GDBusConnection* bus, GBusNameVanishedCallback vanished, gpointer data)
      : id_(g_bus_watch_name_on_connection(bus, kServerName, G_BUS_NAME_WATCHER_FLAGS_NONE, nullptr, vanished, data,
                                           nullptr)) {}
  ~ServerPresence() { g_bus_unwatch_name(id_); }
  ServerPresence(ServerPresence const&) = delete;
  ServerPresence& operator=(ServerPresence const&) = delete;
  ServerPresence(ServerPresence&&) = delete;
  ServerPresence& operator=(ServerPresence&&) = delete;

 private:
  guint id_;
};

// How the wait for an answer ended.
enum class WaitEnd {
  // An action, a close, the longest wait, or the server gone from the bus: nobody is left to answer.
  Over,
  // The connection to the bus closed, and with it the way to the server: the notification may
  // have gone unseen.
  BusClosed,
};

// Whether the connection to the bus is closed or closing. A bus that shuts down lets go of every
// name before it closes the connections, and answers nothing more by then: a question to the bus
// itself either has its answer or ends with the connection.
bool bus_going(GDBusConnection* bus) {
  GError* raw_error = nullptr;
  handles::GVariantPtr const reply(g_dbus_connection_call_sync(bus, kBusName, kBusPath, kBusPeerInterface, "Ping",
                                                               nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                                                               &raw_error));
  handles::GErrorPtr const error(raw_error);
  return !reply && g_dbus_connection_is_closed(bus) != FALSE;
}

// Sleeps in a main loop until the shown notification is answered or nothing can answer it any
// more. The timer is given back if it has not fired.
class AnswerWait {
 public:
  AnswerWait() : loop_(g_main_loop_new(nullptr, FALSE)) {}
  ~AnswerWait() {
    if (timer_ != 0) g_source_remove(timer_);
  }
  AnswerWait(AnswerWait const&) = delete;
  AnswerWait& operator=(AnswerWait const&) = delete;
  AnswerWait(AnswerWait&&) = delete;
  AnswerWait& operator=(AnswerWait&&) = delete;

  // Watches the server's name only from here: a server that the bus starts for the notification
  // has the name by then.
  WaitEnd run(GDBusConnection* bus, guint32 notification) {
    notification_ = notification;
    timer_ = g_timeout_add_seconds(kLongestWaitSeconds, &AnswerWait::on_longest_wait, this);
    ServerPresence const presence(bus, &AnswerWait::on_server_vanished, this);
    g_main_loop_run(loop_.get());
    return end_;
  }
  void stop() { g_main_loop_quit(loop_.get()); }
  // Some servers send their signals to every program on the bus: only the notification shown
  // here is answered.
  [[nodiscard]] bool ours(guint32 notification) const { return notification == notification_; }

 private:
  static gboolean on_longest_wait(gpointer self) noexcept {
    auto* const wait = static_cast<AnswerWait*>(self);
    wait->timer_ = 0;
    wait->stop();
    return G_SOURCE_REMOVE;
  }
  // GLib reports a closed connection as the name vanishing too, since no name can be reached on
  // it then; and a bus that is going lets go of the name before it closes the connection.
  static void on_server_vanished(GDBusConnection* bus, gchar const* /*name*/, gpointer self) noexcept {
    auto* const wait = static_cast<AnswerWait*>(self);
    if (bus_going(bus)) wait->end_ = WaitEnd::BusClosed;
    wait->stop();
  }

  handles::GMainLoopPtr loop_;
  guint timer_ = 0;
  guint32 notification_ = 0;
  WaitEnd end_ = WaitEnd::Over;
};

// One subscription to a signal of the notification service, given back when this is destroyed.
// The handler runs from the main loop while the subscription lasts; `data` must live as long.
class ServerSignal {
 public:
  ServerSignal(GDBusConnection* bus, char const* member, GDBusSignalCallback handler, gpointer data)
      : bus_(bus),
        id_(g_dbus_connection_signal_subscribe(bus, kServerName, kServerInterface, member, kServerPath, nullptr,
                                               G_DBUS_SIGNAL_FLAGS_NONE, handler, data, nullptr)) {}
  ~ServerSignal() { g_dbus_connection_signal_unsubscribe(bus_, id_); }
  ServerSignal(ServerSignal const&) = delete;
  ServerSignal& operator=(ServerSignal const&) = delete;
  ServerSignal(ServerSignal&&) = delete;
  ServerSignal& operator=(ServerSignal&&) = delete;

 private:
  GDBusConnection* bus_;
  guint id_;
};

// The notification a signal is about, when the signal carries what the interface promises;
// nothing is read from one that does not.
std::optional<guint32> signalled_notification(GVariant* parameters, char const* type) {
  if (g_variant_is_of_type(parameters, G_VARIANT_TYPE(type)) == FALSE) return std::nullopt;
  guint32 notification = 0;
  g_variant_get_child(parameters, 0, "u", &notification);
  return notification;
}

// Either action starts the window, which brings the one open already to the front where there is
// one. The notification is taken down then: once this process has ended, its buttons would do
// nothing.
void on_action(GDBusConnection* bus, gchar const* /*sender*/, gchar const* /*path*/, gchar const* /*interface*/,
               gchar const* /*signal*/, GVariant* parameters, gpointer data) noexcept {
  auto* const wait = static_cast<AnswerWait*>(data);
  std::optional<guint32> const notification = signalled_notification(parameters, "(us)");
  if (!notification || !wait->ours(*notification)) return;
  if (std::optional<std::string> const fault = start_window()) {
    print_error("das Fenster lässt sich nicht öffnen: " + *fault + "\n");
  }
  handles::GVariantPtr const closed =
      call_server(bus, "CloseNotification", g_variant_new("(u)", *notification), nullptr);
  wait->stop();
}

void on_closed(GDBusConnection* /*bus*/, gchar const* /*sender*/, gchar const* /*path*/, gchar const* /*interface*/,
               gchar const* /*signal*/, GVariant* parameters, gpointer data) noexcept {
  auto* const wait = static_cast<AnswerWait*>(data);
  std::optional<guint32> const notification = signalled_notification(parameters, "(uu)");
  if (notification && wait->ours(*notification)) wait->stop();
}

// Sends the notification; its id, or empty when the server refused or there is none. The
// buttons go only to a server that shows them; the body is escaped only for a server that reads
// markup, since any other shows every character as sent. The summary is never markup.
std::optional<guint32> notify(GDBusConnection* bus, ReminderMessage const& message,
                              ServerCapabilities const& capabilities) {
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE_STRING_ARRAY);
  if (capabilities.actions) {
    for (char const* const action : {kDefaultAction, kOpenAction}) {
      g_variant_builder_add(&actions, "s", action);
      g_variant_builder_add(&actions, "s", kOpenLabel);
    }
  }
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE_VARDICT);
  guchar const urgency = message.urgency == ReminderUrgency::Critical ? kUrgencyCritical : kUrgencyNormal;
  g_variant_builder_add(&hints, "{sv}", "urgency", g_variant_new_byte(urgency));
  // Servers tell by the process which program, and so which window, a notification belongs to.
  g_variant_builder_add(&hints, "{sv}", "sender-pid", g_variant_new_int64(getpid()));
  // And by the menu entry's id, which ties the notification to the launcher and the window's class.
  g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(kDesktopEntry));
  std::string const body = capabilities.body_markup ? markup_body(message) : message.body;
  handles::GVariantPtr const reply =
      call_server(bus, "Notify",
                  g_variant_new("(susssasa{sv}i)", kAppName, 0U, kIconName, message.summary.c_str(), body.c_str(),
                                &actions, &hints, kServerExpiry),
                  G_VARIANT_TYPE("(u)"));
  if (!reply) return std::nullopt;
  guint32 notification = 0;
  g_variant_get(reply.get(), "(u)", &notification);
  return notification;
}

// Shows the message through the session's notification service; false when there is none, it
// refused, or the bus closed before the notification was answered. Only D-Bus is used: neither
// the toolkit nor the X server is needed. Where the server offers actions, returns only once the
// notification is answered, or once the server or the bus is gone.
bool show_notification(ReminderMessage const& message) {
  GError* raw_error = nullptr;
  handles::GObjectPtr<GDBusConnection> const bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw_error));
  handles::GErrorPtr const bus_error(raw_error);
  if (!bus) return false;
  // A closing bus ends the reminder with its own exit code, not with the signal GLib would raise.
  g_dbus_connection_set_exit_on_close(bus.get(), FALSE);
  ServerCapabilities const capabilities = server_capabilities(bus.get());
  AnswerWait wait;
  // Subscribed before the notification is sent: the bus passes on only the signals it was asked
  // for by then, and a server may answer at once.
  ServerSignal const action(bus.get(), "ActionInvoked", &on_action, &wait);
  ServerSignal const closed(bus.get(), "NotificationClosed", &on_closed, &wait);
  std::optional<guint32> const notification = notify(bus.get(), message, capabilities);
  if (!notification) return false;
  // Without actions nothing can come back: the reminder ends as soon as it is shown.
  if (!capabilities.actions) return true;
  return wait.run(bus.get(), *notification) != WaitEnd::BusClosed;
}

}  // namespace

program::ExitCode remind(std::string const& path, supply::DateTime today, std::optional<int> days) {
  std::optional<ReminderMessage> const message =
      reminder_message(program::open_supply_estimated(path, today), path, days);
  if (!message) return program::ExitCode::Ok;
  bool const shown = show_notification(*message);
  if (!shown) print_error(terminal_text(*message));
  if (!message->supply_checked) return program::ExitCode::UsageOrSupplyError;
  return shown ? program::ExitCode::Ok : program::ExitCode::NotShown;
}

}  // namespace cli
