#include "GuiSupport.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <gdk/gdkx.h>
#include <grp.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <vector>

namespace testing_support {
namespace {

int problems = 0;
std::string last_problem;

// Masks the level because it can carry flag bits besides the severity. The message is still passed
// on to GLib's default handler, so counting hides no output and leaves fatal messages fatal.
void count_problem(gchar const* domain, GLogLevelFlags level, gchar const* message, gpointer /*data*/) {
  if ((level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) != 0) {
    ++problems;
    last_problem = std::string(domain != nullptr ? domain : "") + ": " + (message != nullptr ? message : "");
  }
  g_log_default_handler(domain, level, message, nullptr);
}

// Walks depth first, testing a widget before its children; forall also reaches internal children
// that a container does not list as its own.
void collect(GtkWidget* widget, gpointer data) {
  auto& search = *static_cast<std::pair<std::string const*, GtkWidget*>*>(data);
  // gtk_container_forall cannot be stopped early, so the remaining calls return here and the first
  // match stands.
  if (search.second != nullptr) return;
  if (*search.first == gtk_widget_get_name(widget)) {
    search.second = widget;
    return;
  }
  if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), collect, data);
}

}  // namespace

void install_gtk_log_counter() {
  for (char const* domain : {"Gtk", "Gdk", "GLib", "GLib-GObject", "Pango", "GdkPixbuf", "Atk"}) {
    // A handler receives only messages whose level bits are all in its mask; without the fatal
    // flag, a warning made fatal would bypass these handlers.
    g_log_set_handler(domain, static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL), count_problem, nullptr);
  }
  g_log_set_default_handler(count_problem, nullptr);
}

int gtk_problem_count() { return problems; }
std::string const& last_gtk_problem() { return last_problem; }

// Tests the condition before the clock, so one that already holds succeeds even with a zero
// timeout. The loop never blocks: it sleeps a millisecond when nothing was dispatched, so a
// condition changed without an event is noticed too.
bool pump_until(std::function<bool()> const& done, std::chrono::milliseconds timeout) {
  auto const deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
  return true;
}

// The condition itself ends the wait; the doubled timeout is just a backstop. For 50 ms, the
// condition turns true after 50 and the timeout would strike after 100.
void pump_for(std::chrono::milliseconds duration) {
  auto const deadline = std::chrono::steady_clock::now() + duration;
  pump_until([&] { return std::chrono::steady_clock::now() > deadline; }, duration * 2);
}

bool window_manager_running() {
  return gdk_x11_screen_supports_net_wm_hint(gdk_screen_get_default(),
                                             gdk_atom_intern_static_string("_NET_ACTIVE_WINDOW")) != FALSE;
}

// Without a realized window or a window manager that knows the hint, GTK's own present has to do.
void activate(GtkWindow* window) {
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  GdkScreen* screen = gtk_window_get_screen(window);
  if (gdk_window == nullptr || !window_manager_running()) {
    gtk_window_present(window);
    return;
  }
  // Source 2 is a pager: a window manager grants that request, where it may refuse an
  // application that asks for the focus itself.
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.display = GDK_WINDOW_XDISPLAY(gdk_window);
  event.xclient.window = GDK_WINDOW_XID(gdk_window);
  event.xclient.message_type = gdk_x11_get_xatom_by_name("_NET_ACTIVE_WINDOW");
  event.xclient.format = 32;
  event.xclient.data.l[0] = 2;
  // The server's time rather than zero lets the window manager order this request against the
  // user's latest activity.
  event.xclient.data.l[1] = static_cast<long>(gdk_x11_get_server_time(gdk_window));
  XSendEvent(event.xclient.display, GDK_WINDOW_XID(gdk_screen_get_root_window(screen)), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  // Xlib buffers requests; without the flush the message could sit here until something else is
  // sent.
  XFlush(event.xclient.display);
}

// Needs a realized window. Goes through the window manager where it supports closing, otherwise
// tells the window directly, so the program sees an ordinary close request rather than being
// destroyed.
void request_close(GtkWindow* window) {
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  GdkScreen* screen = gtk_window_get_screen(window);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.display = GDK_WINDOW_XDISPLAY(gdk_window);
  event.xclient.window = GDK_WINDOW_XID(gdk_window);
  event.xclient.format = 32;
  auto const time = static_cast<long>(gdk_x11_get_server_time(gdk_window));
  if (gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern_static_string("_NET_CLOSE_WINDOW")) != FALSE) {
    // Source 2 is a pager, as for an activation.
    event.xclient.message_type = gdk_x11_get_xatom_by_name("_NET_CLOSE_WINDOW");
    // The time comes first and the source second, the reverse of the activation message.
    event.xclient.data.l[0] = time;
    event.xclient.data.l[1] = 2;
    XSendEvent(event.xclient.display, GDK_WINDOW_XID(gdk_screen_get_root_window(screen)), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
  } else {
    event.xclient.message_type = gdk_x11_get_xatom_by_name("WM_PROTOCOLS");
    event.xclient.data.l[0] = static_cast<long>(gdk_x11_get_xatom_by_name("WM_DELETE_WINDOW"));
    event.xclient.data.l[1] = time;
    // An empty event mask delivers the event to the client that created the window, here this
    // process.
    XSendEvent(event.xclient.display, event.xclient.window, False, NoEventMask, &event);
  }
  XFlush(event.xclient.display);
}

// Moves the pointer inside the window first, since in PointerRoot mode the keyboard goes to
// whatever window lies under the pointer.
void let_focus_follow_the_pointer_over(GtkWindow* window) {
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  Display* display = GDK_WINDOW_XDISPLAY(gdk_window);
  XWarpPointer(display, None, GDK_WINDOW_XID(gdk_window), 0, 0, 0, 0, 20, 20);
  XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
  XFlush(display);
}

// Aims at the widget's centre, or at the screen's top-left corner for null. A windowless widget
// allocated 80 by 30 at (10, 20), in a window at (100, 50), gives (150, 85).
void move_pointer_to(GtkWidget* widget) {
  GdkDisplay* display = gdk_display_get_default();
  GdkScreen* screen = gdk_display_get_default_screen(display);
  gint x = 0;
  gint y = 0;
  if (widget != nullptr) {
    GtkAllocation place;
    gtk_widget_get_allocation(widget, &place);
    gdk_window_get_origin(gtk_widget_get_window(widget), &x, &y);
    // A widget without a window of its own is placed within its parent's window.
    if (gtk_widget_get_has_window(widget) == FALSE) {
      x += place.x;
      y += place.y;
    }
    x += place.width / 2;
    y += place.height / 2;
  }
  gdk_display_warp_pointer(display, screen, x, y);
  gdk_display_flush(display);
}

PointerKept::PointerKept() { gdk_display_get_pointer(gdk_display_get_default(), nullptr, &x_, &y_, nullptr); }

// Puts the pointer back where the constructor found it, however the scope is left.
PointerKept::~PointerKept() {
  GdkDisplay* display = gdk_display_get_default();
  gdk_display_warp_pointer(display, gdk_display_get_default_screen(display), x_, y_);
  gdk_display_flush(display);
}

// Visibility counts as well as the name, because a tooltip window can exist while hidden. The list
// is freed, but its windows still belong to GTK.
bool tooltip_shown() {
  GList* const windows = gtk_window_list_toplevels();
  bool shown = false;
  for (GList* item = windows; item != nullptr; item = item->next) {
    auto* window = GTK_WIDGET(item->data);
    // GTK names the windows it shows tooltips in.
    shown = shown || (g_strcmp0(gtk_widget_get_name(window), "gtk-tooltip") == 0 && gtk_widget_get_visible(window));
  }
  g_list_free(windows);
  return shown;
}

// Sets the focus at the server without asking a window manager. The window must be viewable, or X
// answers with a BadMatch error.
void give_the_focus_outright(GtkWindow* window) {
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  XSetInputFocus(GDK_WINDOW_XDISPLAY(gdk_window), GDK_WINDOW_XID(gdk_window), RevertToParent, CurrentTime);
  XFlush(GDK_WINDOW_XDISPLAY(gdk_window));
}

bool settle(GtkWindow* window) {
  // A window manager may hand the focus on more than once (a box closed, its owner activated):
  // settled is active with nothing left to handle, however many such turns it takes.
  return pump_until([window] {
    if (gtk_window_is_active(window) == FALSE) return false;
    gdk_display_sync(gtk_widget_get_display(GTK_WIDGET(window)));
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
    return gtk_window_is_active(window) != FALSE;
  });
}

namespace {

// Handles events and timers until no timer is armed and nothing is ready; false at `deadline`.
bool run_until_no_timer_is_armed(std::chrono::steady_clock::time_point deadline) {
  GMainContext* context = g_main_context_default();
  // The deadline is tested only between rounds, so a blocking wait for a distant timer can run
  // past it.
  while (std::chrono::steady_clock::now() < deadline) {
    // Asks the loop what it would wait for, without waiting: the time to its next timer (-1 for
    // none) and whether anything is ready now.
    if (!g_main_context_acquire(context)) return false;
    gint priority = 0;
    gboolean ready = g_main_context_prepare(context, &priority);
    std::vector<GPollFD> descriptors(64);
    gint wait = 0;
    // The query returns how many descriptors it needs, which may exceed the 64 provided; hence the
    // min below.
    gint const count =
        g_main_context_query(context, priority, &wait, descriptors.data(), static_cast<gint>(descriptors.size()));
    ready = g_main_context_check(context, priority, descriptors.data(), std::min(count, 64)) || ready;
    if (ready) g_main_context_dispatch(context);
    g_main_context_release(context);
    if (!ready && wait < 0) return true;
    if (!ready) g_main_context_iteration(context, TRUE);  // sleeps until the next timer fires
  }
  return false;
}

}  // namespace

// Events fetched by the sync may arm new timers, so the loop starts over until a round trip leaves
// nothing pending. All rounds share one deadline.
bool run_until_at_rest(std::chrono::milliseconds timeout) {
  auto const deadline = std::chrono::steady_clock::now() + timeout;
  while (run_until_no_timer_is_armed(deadline)) {
    gdk_display_sync(gdk_display_get_default());
    if (!g_main_context_pending(nullptr)) return true;
  }
  return false;
}

// May return the root itself, and null when nothing matches. A widget without a name of its own
// matches by its class name.
GtkWidget* find_widget(GtkWidget* root, std::string const& name) {
  std::pair<std::string const*, GtkWidget*> search{&name, nullptr};
  collect(root, &search);
  return search.second;
}

// Measures from the window's child, not its frame, so that child itself lies at (0, 0).
Box box_in_window(GtkWidget* widget, GtkWidget* window) {
  gint x = 0;
  gint y = 0;
  gtk_widget_translate_coordinates(widget, gtk_bin_get_child(GTK_BIN(window)), 0, 0, &x, &y);
  GtkAllocation area;
  gtk_widget_get_allocation(widget, &area);
  return {x, y, area.width, area.height};
}

namespace {

constexpr uid_t kNobody = 65534;

}  // namespace

// Does nothing unless run as root. The new home is made and handed over while still root, as the
// ordinary user could not write to root's.
void run_as_ordinary_user() {
  if (::geteuid() != 0) return;
  std::string cache = (std::filesystem::temp_directory_path() / "tabletten-gui-home-XXXXXX").string();
  if (::mkdtemp(cache.data()) != nullptr) {
    (void)::chown(cache.c_str(), kNobody, kNobody);
    ::setenv("HOME", cache.c_str(), 1);
    ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  }
  // Groups go before the user, since giving up the effective root id also gives up the right to
  // change them. Failure aborts rather than carrying on as root; the saved ids remain 0.
  if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, 0) != 0 || ::setresuid(kNobody, kNobody, 0) != 0) {
    std::abort();
  }
}

}  // namespace testing_support
