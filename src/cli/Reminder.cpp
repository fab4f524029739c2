#include "cli/Reminder.h"

#include <glib-object.h>
#include <glib.h>
#include <libnotify/notify.h>

#include <cstdio>
#include <memory>
#include <optional>

#include "cli/OpenedSupply.h"
#include "cli/ReminderText.h"

namespace cli {
namespace {

constexpr int kSentOrNothingDue = 0;
constexpr int kNoNotificationService = 1;
constexpr int kSupplyNotChecked = 2;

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

struct ObjectUnref {
  void operator()(NotifyNotification* notification) const { g_object_unref(notification); }
};
struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};

// Shows the message through the session's notification service; false when there is none or it
// refused. Only D-Bus is used: neither the toolkit nor the X server is needed.
bool show_notification(ReminderMessage const& message) {
  NotifySession const session;
  if (!session.initialised()) return false;
  std::string const body = markup_body(message);
  std::unique_ptr<NotifyNotification, ObjectUnref> const notification(
      notify_notification_new(message.summary.c_str(), body.c_str(), nullptr));
  if (!notification) return false;
  notify_notification_set_urgency(notification.get(), message.urgency == ReminderUrgency::Critical
                                                          ? NOTIFY_URGENCY_CRITICAL
                                                          : NOTIFY_URGENCY_NORMAL);
  GError* raw_error = nullptr;
  bool const shown = notify_notification_show(notification.get(), &raw_error) != FALSE;
  std::unique_ptr<GError, ErrorFree> const error(raw_error);
  return shown;
}

}  // namespace

int remind(std::string const& path, supply::DateTime today, int days) {
  std::optional<ReminderMessage> const message = reminder_message(open_supply(path, today), path, days);
  if (!message) return kSentOrNothingDue;
  bool const shown = show_notification(*message);
  if (!shown) std::fputs(terminal_text(*message).c_str(), stderr);
  if (!message->supply_checked) return kSupplyNotChecked;
  return shown ? kSentOrNothingDue : kNoNotificationService;
}

}  // namespace cli
