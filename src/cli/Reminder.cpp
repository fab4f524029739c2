#include "cli/Reminder.h"

#include <gio/gio.h>
#include <glib-object.h>
#include <glib.h>
#include <libnotify/notify.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "cli/ReminderText.h"
#include "cli/WindowStart.h"
#include "handles/GLibPtr.h"
#include "handles/SignalConnection.h"
#include "program/ExitCode.h"
#include "program/OpenedSupply.h"

namespace cli {
namespace {

constexpr int kSentOrNothingDue = program::kExitOk;
constexpr int kNoNotificationService = program::kExitNotShown;
constexpr int kSupplyNotChecked = program::kExitUsageOrSupplyError;

// The icon's name in the icon theme, as the install puts it there.
constexpr char const* kIconName = TABLETTEN_APP_ID;
constexpr char const* kDefaultAction = "default";
constexpr char const* kOpenAction = "open";
constexpr char const* kOpenLabel = "Öffnen";
// An answer that has not come by then is not coming (the notification was lost, or nobody is
// there); the next login reminds again.
constexpr guint kLongestWaitSeconds = 12U * 60U * 60U;

// libnotify's registration for this process, given back when the reminder ends.
class NotifySession {
 public:
  NotifySession() : initialised_(notify_init("Tabletten") != FALSE) {}
  ~NotifySession() {
    if (initialised_) notify_uninit();
  }
  NotifySession(NotifySession const&) = delete;
  NotifySession& operator=(NotifySession const&) = delete;
  NotifySession(NotifySession&&) = delete;
  NotifySession& operator=(NotifySession&&) = delete;

  [[nodiscard]] bool initialised() const { return initialised_; }

 private:
  bool initialised_;
};

// Whether the server shows buttons and tells which one was chosen. Asked over D-Bus directly:
// libnotify's own question warns on stderr where no server answers, and the reminder's text
// alone belongs there then.
bool server_has_actions() {
  GError* raw_error = nullptr;
  handles::GObjectPtr<GDBusConnection> const bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw_error));
  handles::GErrorPtr const bus_error(raw_error);
  if (!bus) return false;
  raw_error = nullptr;
  handles::GVariantPtr const reply(g_dbus_connection_call_sync(
      bus.get(), "org.freedesktop.Notifications", "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
      "GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &raw_error));
  handles::GErrorPtr const call_error(raw_error);
  if (!reply) return false;
  gchar const** raw_capabilities = nullptr;
  g_variant_get(reply.get(), "(^a&s)", &raw_capabilities);
  // The array is ours; the strings it points at belong to the reply.
  handles::GFreePtr<gchar const*> const capabilities(raw_capabilities);
  return g_strv_contains(capabilities.get(), "actions") != FALSE;
}

// Sleeps in a main loop until the shown notification is answered: an action, a close, or the
// longest wait. The timer is given back if it has not fired.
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

  void run() {
    timer_ = g_timeout_add_seconds(kLongestWaitSeconds, &AnswerWait::on_longest_wait, this);
    g_main_loop_run(loop_.get());
  }
  void stop() { g_main_loop_quit(loop_.get()); }

 private:
  static gboolean on_longest_wait(gpointer self) noexcept {
    auto* const wait = static_cast<AnswerWait*>(self);
    wait->timer_ = 0;
    wait->stop();
    return G_SOURCE_REMOVE;
  }

  handles::GMainLoopPtr loop_;
  guint timer_ = 0;
};

// Either action opens the window. The notification is taken down then: once this process has
// ended, its buttons would do nothing.
void on_action(NotifyNotification* notification, char* /*action*/, gpointer wait) noexcept {
  if (std::optional<std::string> const fault = start_window()) {
    std::fputs(("Tabletten: das Fenster lässt sich nicht öffnen: " + *fault + "\n").c_str(), stderr);
  }
  GError* raw_error = nullptr;
  notify_notification_close(notification, &raw_error);
  handles::GErrorPtr const error(raw_error);
  static_cast<AnswerWait*>(wait)->stop();
}

void on_closed(NotifyNotification* /*notification*/, gpointer wait) noexcept { static_cast<AnswerWait*>(wait)->stop(); }

// Shows the message through the session's notification service; false when there is none or it
// refused. Only D-Bus is used: neither the toolkit nor the X server is needed. Where the server
// offers actions, returns only once the notification is answered.
bool show_notification(ReminderMessage const& message) {
  NotifySession const session;
  if (!session.initialised()) return false;
  std::string const body = markup_body(message);
  AnswerWait wait;
  handles::GObjectPtr<NotifyNotification> const notification(
      notify_notification_new(message.summary.c_str(), body.c_str(), kIconName));
  if (!notification) return false;
  notify_notification_set_urgency(notification.get(), message.urgency == ReminderUrgency::Critical
                                                          ? NOTIFY_URGENCY_CRITICAL
                                                          : NOTIFY_URGENCY_NORMAL);
  // Without actions nothing can come back: the reminder ends as soon as it is shown.
  bool const answerable = server_has_actions();
  if (answerable) {
    notify_notification_add_action(notification.get(), kDefaultAction, kOpenLabel, &on_action, &wait, nullptr);
    notify_notification_add_action(notification.get(), kOpenAction, kOpenLabel, &on_action, &wait, nullptr);
  }
  handles::SignalConnection const closed = handles::connect_signal(notification.get(), "closed", &on_closed, &wait);
  GError* raw_error = nullptr;
  bool const shown = notify_notification_show(notification.get(), &raw_error) != FALSE;
  handles::GErrorPtr const error(raw_error);
  if (shown && answerable) wait.run();
  return shown;
}

}  // namespace

int remind(std::string const& path, supply::DateTime today, int days) {
  std::optional<ReminderMessage> const message = reminder_message(program::open_supply(path, today), path, days);
  if (!message) return kSentOrNothingDue;
  bool const shown = show_notification(*message);
  if (!shown) std::fputs(terminal_text(*message).c_str(), stderr);
  if (!message->supply_checked) return kSupplyNotChecked;
  return shown ? kSentOrNothingDue : kNoNotificationService;
}

}  // namespace cli
