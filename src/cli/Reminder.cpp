#include "cli/Reminder.h"

#include <gio/gio.h>
#include <glib-object.h>
#include <glib-unix.h>
#include <glib.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "cli/ReminderText.h"
#include "cli/StandardError.h"
#include "cli/WindowStart.h"
#include "handles/GLibPtr.h"
#include "handles/SignalConnection.h"
#include "program/BuildFacts.h"
#include "program/ExitCode.h"
#include "program/OpenedSupply.h"
#include "program/OrderMark.h"
#include "program/ProgramLocation.h"
#include "program/SupplySession.h"
#include "program/UseEstimates.h"
#include "supply/DateTime.h"

namespace cli {
namespace {

// The icon's name in the icon theme, as the install puts it there.
constexpr char const* kIconName = program::kAppId;
// The menu entry's file name without ".desktop", as the hint names it.
constexpr char const* kDesktopEntry = program::kAppId;
constexpr char const* kDefaultAction = "default";
constexpr char const* kOpenAction = "open";
constexpr char const* kOpenLabel = "Öffnen";
// Marks every row the notification lists ordered today, and saves.
constexpr char const* kOrderedAction = "ordered";
constexpr char const* kOrderedLabel = "Bestellt";
constexpr char const* kNotMarkedSummary = "Tabletten: Bestellung nicht vermerkt";
// Where the running reminder answers a later one, and what the bus answers a name taken already.
constexpr char const* kReminderPath = "/Reminder";
constexpr guint32 kRequestNameExists = 3;
// logind, which tells of a suspend and a resume on the system bus.
constexpr char const* kLoginName = "org.freedesktop.login1";
constexpr char const* kLoginPath = "/org/freedesktop/login1";
constexpr char const* kLoginInterface = "org.freedesktop.login1.Manager";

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

// One source of the default main loop, given back when this is destroyed or replaced, unless it
// has ended itself: a source whose function returns G_SOURCE_REMOVE calls `forget` first.
class LoopSource {
 public:
  LoopSource() = default;
  explicit LoopSource(guint id) : id_(id) {}
  ~LoopSource() { reset(); }
  LoopSource(LoopSource const&) = delete;
  LoopSource& operator=(LoopSource const&) = delete;
  LoopSource(LoopSource&&) = delete;
  LoopSource& operator=(LoopSource&&) = delete;

  void reset(guint id = 0) {
    if (id_ != 0) g_source_remove(id_);
    id_ = id;
  }
  void forget() { id_ = 0; }

 private:
  guint id_ = 0;
};

// A file descriptor, closed when this is destroyed.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  FileDescriptor(FileDescriptor const&) = delete;
  FileDescriptor& operator=(FileDescriptor const&) = delete;
  FileDescriptor(FileDescriptor&&) = delete;
  FileDescriptor& operator=(FileDescriptor&&) = delete;

  [[nodiscard]] int get() const { return fd_; }

 private:
  int fd_;
};

// A wall-clock timer that never fires on its own (its time lies centuries ahead), armed so that
// the kernel cancels it when anyone sets the clock: reading it then fails with ECANCELED.
constexpr time_t kNeverSeconds = 7258118400;  // 01.01.2200
bool arm_clock_watch(int fd) {
  itimerspec const never{.it_interval = {}, .it_value = {.tv_sec = kNeverSeconds, .tv_nsec = 0}};
  return timerfd_settime(fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &never, nullptr) == 0;
}

// Tells `moved` from the main loop each time the wall clock is set, also by the time service
// after a resume. Without a timer of that kind it tells nothing.
class ClockChanges {
 public:
  ClockChanges(void (*moved)(gpointer), gpointer data)
      : timer_(timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC)), moved_(moved), data_(data) {
    if (timer_.get() < 0 || !arm_clock_watch(timer_.get())) return;
    watch_.reset(g_unix_fd_add(timer_.get(), G_IO_IN, &ClockChanges::on_readable, this));
  }

 private:
  static gboolean on_readable(gint fd, GIOCondition /*condition*/, gpointer self) noexcept {
    auto* const changes = static_cast<ClockChanges*>(self);
    std::uint64_t expirations = 0;
    bool const cancelled = read(fd, &expirations, sizeof expirations) < 0 && errno == ECANCELED;
    // A cancelled timer stays cancelled, and so readable, until it is armed anew.
    if (!arm_clock_watch(fd)) {
      changes->watch_.forget();
      return G_SOURCE_REMOVE;
    }
    if (cancelled) changes->moved_(changes->data_);
    return G_SOURCE_CONTINUE;
  }

  FileDescriptor timer_;
  void (*moved_)(gpointer);
  gpointer data_;
  LoopSource watch_;  // destroyed first: the source is gone before its descriptor closes
};

// One subscription to a signal on a bus, given back when this is destroyed. The handler runs
// from the main loop while the subscription lasts; `data` must live as long.
class BusSignal {
 public:
  BusSignal(GDBusConnection* bus, char const* sender, char const* interface, char const* member, char const* path,
            GDBusSignalCallback handler, gpointer data)
      : bus_(bus),
        id_(g_dbus_connection_signal_subscribe(bus, sender, interface, member, path, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                               handler, data, nullptr)) {}
  ~BusSignal() { g_dbus_connection_signal_unsubscribe(bus_, id_); }
  BusSignal(BusSignal const&) = delete;
  BusSignal& operator=(BusSignal const&) = delete;
  BusSignal(BusSignal&&) = delete;
  BusSignal& operator=(BusSignal&&) = delete;

 private:
  GDBusConnection* bus_;
  guint id_;
};

// One object registered on a bus, taken off when this is destroyed.
class BusObject {
 public:
  BusObject(GDBusConnection* bus, char const* path, GDBusInterfaceInfo* interface, GDBusInterfaceVTable const* vtable,
            gpointer data)
      : bus_(bus), id_(g_dbus_connection_register_object(bus, path, interface, vtable, data, nullptr, nullptr)) {}
  ~BusObject() {
    if (id_ != 0) g_dbus_connection_unregister_object(bus_, id_);
  }
  BusObject(BusObject const&) = delete;
  BusObject& operator=(BusObject const&) = delete;
  BusObject(BusObject&&) = delete;
  BusObject& operator=(BusObject&&) = delete;

 private:
  GDBusConnection* bus_;
  guint id_;
};

using NodeInfoPtr = handles::Owned<GDBusNodeInfo, g_dbus_node_info_unref>;
using DateTimePtr = handles::Owned<GDateTime, g_date_time_unref>;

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

// Sends the notification; its id, or empty when the server refused or there is none. The
// buttons go only to a server that shows them; the body is escaped only for a server that reads
// markup, since any other shows every character as sent. The summary is never markup.
std::optional<guint32> notify(GDBusConnection* bus, ReminderMessage const& message,
                              ServerCapabilities const& capabilities, bool offer_ordered) {
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE_STRING_ARRAY);
  if (capabilities.actions) {
    for (char const* const action : {kDefaultAction, kOpenAction}) {
      g_variant_builder_add(&actions, "s", action);
      g_variant_builder_add(&actions, "s", kOpenLabel);
    }
    if (offer_ordered) {
      g_variant_builder_add(&actions, "s", kOrderedAction);
      g_variant_builder_add(&actions, "s", kOrderedLabel);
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

// The reminder of one session: checks the supply file at once, every day at the check's hour and
// when the day has changed under it (a resume, a clock set), and sleeps in between. A notification
// it has shown stays answerable while it runs.
class SessionReminder {
 public:
  SessionReminder(GDBusConnection* bus, std::string path, std::optional<int> days)
      : bus_(bus), path_(std::move(path)), days_(days), loop_(g_main_loop_new(nullptr, FALSE)) {}
  SessionReminder(SessionReminder const&) = delete;
  SessionReminder& operator=(SessionReminder const&) = delete;
  SessionReminder(SessionReminder&&) = delete;
  SessionReminder& operator=(SessionReminder&&) = delete;
  ~SessionReminder() = default;

  // Reads the file and shows what is due and not yet shown today. The file is read as the
  // window reads it, so a "Bestellt" answered later saves over it as read and over nothing else.
  void check() {
    supply::DateTime const now = supply::local_now();
    std::chrono::year_month_day const day = supply::calendar_day(now);
    if (day != shown_day_) shown_.clear();
    shown_day_ = day;
    auto session = std::make_shared<program::SupplySession>(supply::local_now, program::program_directory());
    session->open();
    // Only the file this reminder was started for is saved; any other is only read.
    bool const same_file = session->path() == path_;
    if (same_file && program::has_as_needed_row(session->shown())) session->estimate_as_needed();
    program::OpenedSupply const opened = same_file ? session->shown() : program::open_supply_estimated(path_, now);
    checked_ = supply_checked(opened);
    std::optional<ReminderMessage> const message = reminder_message(opened, path_, days_, shown_);
    if (!message) return;
    shown_.insert(message->covered.begin(), message->covered.end());
    ServerCapabilities const capabilities = server_capabilities(bus_);
    bool const offer_ordered = same_file && message->supply_checked;
    std::optional<guint32> const notification = notify(bus_, *message, capabilities, offer_ordered);
    if (!notification) {
      print_error(terminal_text(*message));
      unshown_ = true;
    } else if (capabilities.actions) {
      // Without actions nothing comes back; with them an answer may still come.
      unanswered_[*notification] = {terminal_text(*message), message->covered,
                                    offer_ordered ? std::move(session) : nullptr};
    }
  }

  // Sleeps until the next check's hour, from the clock as it is now.
  void arm_next_check() {
    DateTimePtr const now(g_date_time_new_now_local());
    auto const wait_ms = static_cast<guint>((milliseconds_to_next_check(now.get())));
    next_check_.reset(g_timeout_add(wait_ms, &SessionReminder::on_check_time, this));
  }

  // The clock or the day may have moved since the last check: a new day is checked at once.
  void day_may_have_changed() {
    if (supply::calendar_day(supply::local_now()) > shown_day_) check();
    arm_next_check();
  }

  // Runs until the session's bus closes or the process is asked to end; the exit code: 2 when
  // the last check could not check the supply, 1 when something due could not be shown, or the bus
  // closed with a notification unanswered (its text goes to stderr then), else 0.
  program::ExitCode run() {
    handles::SignalConnection const closed =
        handles::connect_signal(bus_, "closed", &SessionReminder::on_bus_closed, this);
    ServerSignal const action(bus_, "ActionInvoked", &SessionReminder::on_action, this);
    ServerSignal const answered(bus_, "NotificationClosed", &SessionReminder::on_closed, this);
    ServerPresence const presence(bus_, &SessionReminder::on_server_vanished, this);
    LoopSource const terminate(g_unix_signal_add(SIGTERM, &SessionReminder::on_end_asked, this));
    LoopSource const hang_up(g_unix_signal_add(SIGHUP, &SessionReminder::on_end_asked, this));
    LoopSource const interrupt(g_unix_signal_add(SIGINT, &SessionReminder::on_end_asked, this));
    ClockChanges const clock(&SessionReminder::on_clock_moved, this);
    // Without a system bus nothing tells of a resume; the clock's change still does.
    GError* raw_error = nullptr;
    handles::GObjectPtr<GDBusConnection> const system(g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &raw_error));
    handles::GErrorPtr const system_error(raw_error);
    std::optional<BusSignal> sleep;
    if (system) {
      g_dbus_connection_set_exit_on_close(system.get(), FALSE);
      sleep.emplace(system.get(), kLoginName, kLoginInterface, "PrepareForSleep", kLoginPath,
                    &SessionReminder::on_prepare_for_sleep, this);
    }
    check();
    arm_next_check();
    if (!bus_closed_) g_main_loop_run(loop_.get());
    if (bus_closed_) {
      for (auto const& [notification, unanswered] : unanswered_) print_error(unanswered.text);
      unshown_ = unshown_ || !unanswered_.empty();
    }
    if (!checked_) return program::ExitCode::UsageOrSupplyError;
    return unshown_ ? program::ExitCode::NotShown : program::ExitCode::Ok;
  }

 private:
  static gboolean on_check_time(gpointer self) noexcept {
    auto* const reminder = static_cast<SessionReminder*>(self);
    reminder->next_check_.forget();
    reminder->check();
    reminder->arm_next_check();
    return G_SOURCE_REMOVE;
  }
  static void on_clock_moved(gpointer self) noexcept { static_cast<SessionReminder*>(self)->day_may_have_changed(); }
  static void on_prepare_for_sleep(GDBusConnection* /*bus*/, gchar const* /*sender*/, gchar const* /*path*/,
                                   gchar const* /*interface*/, gchar const* /*signal*/, GVariant* parameters,
                                   gpointer self) noexcept {
    if (g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)")) == FALSE) return;
    gboolean going_to_sleep = FALSE;
    g_variant_get(parameters, "(b)", &going_to_sleep);
    if (going_to_sleep == FALSE) static_cast<SessionReminder*>(self)->day_may_have_changed();
  }
  static gboolean on_end_asked(gpointer self) noexcept {
    g_main_loop_quit(static_cast<SessionReminder*>(self)->loop_.get());
    return G_SOURCE_CONTINUE;
  }
  static void on_bus_closed(GDBusConnection* /*bus*/, gboolean /*remote_peer_vanished*/, GError* /*error*/,
                            gpointer self) noexcept {
    auto* const reminder = static_cast<SessionReminder*>(self);
    reminder->bus_closed_ = true;
    g_main_loop_quit(reminder->loop_.get());
  }
  // A server that leaves takes its notifications with it. GLib reports a closed connection as the
  // name vanishing too, and a bus that is going lets go of the name before it closes the
  // connection: then the notifications may have gone unseen.
  static void on_server_vanished(GDBusConnection* bus, gchar const* /*name*/, gpointer self) noexcept {
    auto* const reminder = static_cast<SessionReminder*>(self);
    if (!bus_going(bus)) {
      reminder->unanswered_.clear();
      return;
    }
    reminder->bus_closed_ = true;
    g_main_loop_quit(reminder->loop_.get());
  }
  // "Öffnen" starts the window, which brings the one open already to the front where there is
  // one; "Bestellt" marks the rows listed ordered and saves, or says why it left that to the
  // window. The notification is taken down then: its buttons have done what they offer. Some
  // servers send their signals to every program on the bus: only a notification shown here is
  // answered.
  static void on_action(GDBusConnection* bus, gchar const* /*sender*/, gchar const* /*path*/,
                        gchar const* /*interface*/, gchar const* /*signal*/, GVariant* parameters,
                        gpointer self) noexcept {
    auto* const reminder = static_cast<SessionReminder*>(self);
    std::optional<guint32> const notification = signalled_notification(parameters, "(us)");
    if (!notification || !reminder->unanswered_.contains(*notification)) return;
    gchar const* action = nullptr;
    g_variant_get_child(parameters, 1, "&s", &action);
    Unanswered const answered = reminder->unanswered_.at(*notification);
    reminder->unanswered_.erase(*notification);
    handles::GVariantPtr const taken_down =
        call_server(bus, "CloseNotification", g_variant_new("(u)", *notification), nullptr);
    if (g_strcmp0(action, kOrderedAction) == 0 && answered.session) {
      program::OrderMarking const marked = program::mark_ordered(*answered.session, answered.rows);
      if (!marked.written) reminder->tell_not_marked(marked.reason);
      return;
    }
    if (std::optional<std::string> const fault = start_window()) {
      print_error("das Fenster lässt sich nicht öffnen: " + *fault + "\n");
    }
  }

  // A notification of its own says why "Bestellt" wrote nothing; it offers no buttons.
  void tell_not_marked(std::string const& reason) {
    ReminderMessage const message{std::string(kNotMarkedSummary), reason, ReminderUrgency::Normal, true, {}};
    ServerCapabilities capabilities = server_capabilities(bus_);
    capabilities.actions = false;
    if (!notify(bus_, message, capabilities, false)) print_error(terminal_text(message));
  }

  static void on_closed(GDBusConnection* /*bus*/, gchar const* /*sender*/, gchar const* /*path*/,
                        gchar const* /*interface*/, gchar const* /*signal*/, GVariant* parameters,
                        gpointer self) noexcept {
    auto* const reminder = static_cast<SessionReminder*>(self);
    std::optional<guint32> const notification = signalled_notification(parameters, "(uu)");
    if (notification) reminder->unanswered_.erase(*notification);
  }

  GDBusConnection* bus_;
  std::string path_;
  std::optional<int> days_;
  handles::GMainLoopPtr loop_;
  // The day of the last check, and what was shown on it.
  std::chrono::year_month_day shown_day_{};
  std::set<std::string> shown_;
  // A shown notification not yet answered: its text for a terminal, the rows it lists, and the
  // file as that check read it, which "Bestellt" saves over (none where it is not offered).
  struct Unanswered {
    std::string text;
    std::vector<std::string> rows;
    std::shared_ptr<program::SupplySession> session;
  };
  std::map<guint32, Unanswered> unanswered_;
  LoopSource next_check_;
  bool checked_ = true;
  bool unshown_ = false;
  bool bus_closed_ = false;
};

// The one method a later reminder of the same session calls on the running one.
constexpr char const* kCheckMethod = "Check";

void on_method_call(GDBusConnection* /*bus*/, gchar const* /*sender*/, gchar const* /*path*/,
                    gchar const* /*interface*/, gchar const* method, GVariant* /*parameters*/,
                    GDBusMethodInvocation* invocation, gpointer reminder) noexcept {
  if (g_strcmp0(method, kCheckMethod) == 0) {
    auto* const session = static_cast<SessionReminder*>(reminder);
    session->check();
    session->arm_next_check();
  }
  // The reply comes once the check is done: whoever asked may rely on it.
  g_dbus_method_invocation_return_value(invocation, nullptr);
}
constexpr GDBusInterfaceVTable kReminderVTable = {
    .method_call = &on_method_call, .get_property = nullptr, .set_property = nullptr, .padding = {}};

// The reminder's own name on the session bus, which only one process holds at a time.
std::string reminder_bus_name() { return std::string(program::kAppId) + ".Reminder"; }

// Asks the session bus for the reminder's name: true when this process holds it now, false when
// another does. A bus that refuses to tell leaves this process the reminder.
bool own_reminder_name(GDBusConnection* bus, std::string const& name) {
  GError* raw_error = nullptr;
  handles::GVariantPtr const reply(g_dbus_connection_call_sync(
      bus, kBusName, kBusPath, kBusName, "RequestName",
      g_variant_new("(su)", name.c_str(), static_cast<guint32>(G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE)),
      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &raw_error));
  handles::GErrorPtr const error(raw_error);
  if (!reply) return true;
  guint32 result = 0;
  g_variant_get(reply.get(), "(u)", &result);
  return result != kRequestNameExists;
}

// Hands over to the reminder already running in the session: it checks at once. Its answer is
// waited for, so this process ends after that check.
void hand_over(GDBusConnection* bus, std::string const& name) {
  GError* raw_error = nullptr;
  handles::GVariantPtr const reply(
      g_dbus_connection_call_sync(bus, name.c_str(), kReminderPath, name.c_str(), kCheckMethod, nullptr, nullptr,
                                  G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, &raw_error));
  handles::GErrorPtr const error(raw_error);
}

}  // namespace

std::int64_t milliseconds_to_next_check(GDateTime* now) {
  DateTimePtr const today_at_hour(g_date_time_new(g_date_time_get_timezone(now), g_date_time_get_year(now),
                                                  g_date_time_get_month(now), g_date_time_get_day_of_month(now),
                                                  kCheckHour, 0, 0.0));
  DateTimePtr const next(g_date_time_compare(today_at_hour.get(), now) > 0
                             ? g_date_time_ref(today_at_hour.get())
                             : g_date_time_add_days(today_at_hour.get(), 1));
  // A day whose hour is skipped (a clock put forward over it) has none: the next hour after it counts.
  GTimeSpan const span = g_date_time_difference(next.get(), now);
  return (span + G_TIME_SPAN_MILLISECOND - 1) / G_TIME_SPAN_MILLISECOND;
}

program::ExitCode remind(std::string const& path, supply::DateTime today, std::optional<int> days) {
  GError* raw_error = nullptr;
  handles::GObjectPtr<GDBusConnection> const bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw_error));
  handles::GErrorPtr const bus_error(raw_error);
  if (!bus) {
    // Without a session there is nothing to stay with: the text goes to stderr once.
    std::optional<ReminderMessage> const message =
        reminder_message(program::open_supply_estimated(path, today), path, days);
    if (!message) return program::ExitCode::Ok;
    print_error(terminal_text(*message));
    return message->supply_checked ? program::ExitCode::NotShown : program::ExitCode::UsageOrSupplyError;
  }
  // A closing bus ends the reminder with its own exit code, not with the signal GLib would raise.
  g_dbus_connection_set_exit_on_close(bus.get(), FALSE);
  std::string const name = reminder_bus_name();
  std::string const introspection =
      "<node><interface name='" + name + "'><method name='" + kCheckMethod + "'/></interface></node>";
  NodeInfoPtr const node(g_dbus_node_info_new_for_xml(introspection.c_str(), nullptr));
  SessionReminder reminder(bus.get(), path, days);
  // Reachable before the name is taken: a later reminder that finds the name taken may call at once.
  BusObject const object(bus.get(), kReminderPath, node->interfaces[0], &kReminderVTable, &reminder);
  if (!own_reminder_name(bus.get(), name)) {
    hand_over(bus.get(), name);
    return program::ExitCode::Ok;
  }
  return reminder.run();
}

}  // namespace cli
