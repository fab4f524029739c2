#include "widgets/WindowClaim.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>

#include <chrono>
#include <string>

namespace widgets {
namespace {

// What the first number of a raise message says it is.
enum class RaiseMessage : long { Request = 1, Answer = 2 };

Display* x_display() { return GDK_DISPLAY_XDISPLAY(gdk_display_get_default()); }

Atom atom(char const* name) { return gdk_x11_get_xatom_by_name_for_display(gdk_display_get_default(), name); }

// The owner's _NET_WM_PID, 0 where it has none; a window gone meanwhile has none.
long claimed_pid(Window owner) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long rest = 0;
  unsigned char* data = nullptr;
  int const status = XGetWindowProperty(x_display(), owner, atom("_NET_WM_PID"), 0, 1, False, XA_CARDINAL, &type,
                                        &format, &count, &rest, &data);
  long pid = 0;
  // Xlib hands 32-bit numbers out as longs.
  if (status == Success && type == XA_CARDINAL && format == 32 && count == 1) pid = *reinterpret_cast<long*>(data);
  if (data != nullptr) XFree(data);
  return pid;
}

// The owner's WM_CLIENT_MACHINE, empty where it has none.
std::string claimed_host(Window owner) {
  XTextProperty text{};
  if (XGetWMClientMachine(x_display(), owner, &text) == 0) return {};
  std::string host;
  if (text.encoding == XA_STRING && text.format == 8 && text.value != nullptr) {
    host.assign(reinterpret_cast<char const*>(text.value), text.nitems);
  }
  if (text.value != nullptr) XFree(text.value);
  return host;
}

void send_raise_message(Window to, Atom type, RaiseMessage what, Window from) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.display = x_display();
  event.xclient.window = to;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(what);
  event.xclient.data.l[1] = static_cast<long>(from);
  // With no event mask the message goes to the client that made the window, and to no other.
  XSendEvent(x_display(), to, False, NoEventMask, &event);
}

// A selection that holds nothing to convert: every request for it is refused, as the
// conventions for selections ask.
void refuse(XSelectionRequestEvent const& request) {
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = request.display;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.property = None;
  reply.xselection.time = request.time;
  XSendEvent(request.display, request.requestor, False, NoEventMask, &reply);
}

}  // namespace

WindowClaim::WindowClaim(std::string const& selection, std::string const& raise_message, long pid,
                         std::string const& host)
    : selection_(atom(selection.c_str())), raise_message_(atom(raise_message.c_str())) {
  GdkWindowAttr attributes{};
  attributes.wclass = GDK_INPUT_ONLY;
  attributes.window_type = GDK_WINDOW_TEMP;
  attributes.x = -1;
  attributes.y = -1;
  attributes.width = 1;
  attributes.height = 1;
  attributes.event_mask = 0;
  window_.reset(gdk_window_new(gdk_get_default_root_window(), &attributes, GDK_WA_X | GDK_WA_Y));
  Window const own = GDK_WINDOW_XID(window_.get());
  // CARDINAL properties go to Xlib as longs, whatever their width on the wire.
  long const own_pid = pid;
  XChangeProperty(x_display(), own, atom("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char const*>(&own_pid), 1);
  XChangeProperty(x_display(), own, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<unsigned char const*>(host.data()), static_cast<int>(host.size()));
  gdk_window_add_filter(window_.get(), &WindowClaim::filter, this);
}

WindowClaim::~WindowClaim() {
  if (raise_source_ != 0) g_source_remove(raise_source_);
  gdk_window_remove_filter(window_.get(), &WindowClaim::filter, this);
}

bool WindowClaim::raise_owner_or_own(Believe const& believe, std::chrono::milliseconds longest_wait) {
  Display* const display = x_display();
  Window const own = GDK_WINDOW_XID(window_.get());
  // Looking and taking are one step for the X server: of two starts at once, one owns the
  // selection and the other finds it owned.
  gdk_x11_grab_server();
  Window const owner = XGetSelectionOwner(display, selection_);
  // A taking over is never refused for an older time: CurrentTime is the server's own.
  if (owner == None) XSetSelectionOwner(display, selection_, own, CurrentTime);
  gdk_x11_ungrab_server();
  // Other clients wait while the server is grabbed: the end of the grab goes out at once.
  XFlush(display);
  if (owner == None) return false;

  // The owner may end at any moment: a window gone is one that says nothing and never answers.
  gdk_error_trap_push();
  long const pid = claimed_pid(owner);
  std::string const host = claimed_host(owner);
  gdk_error_trap_pop();
  if (believe(pid, host)) {
    awaited_owner_ = owner;
    answered_ = false;
    gdk_error_trap_push();
    send_raise_message(owner, raise_message_, RaiseMessage::Request, own);
    gdk_flush();
    bool const sent = gdk_error_trap_pop() == 0;
    if (sent) {
      handles::GMainLoopPtr const loop(g_main_loop_new(nullptr, FALSE));
      waiting_ = loop.get();
      timer_ = g_timeout_add(static_cast<guint>(longest_wait.count()), &WindowClaim::give_up_waiting, this);
      g_main_loop_run(loop.get());
      waiting_ = nullptr;
      if (timer_ != 0) g_source_remove(timer_);
      timer_ = 0;
    }
    awaited_owner_ = None;
    if (answered_) return true;
  }
  XSetSelectionOwner(display, selection_, own, CurrentTime);
  gdk_flush();
  return false;
}

GdkFilterReturn WindowClaim::filter(GdkXEvent* native, GdkEvent* /*event*/, gpointer self) noexcept {
  auto* const claim = static_cast<WindowClaim*>(self);
  auto const& event = *static_cast<XEvent*>(native);
  if (event.type == SelectionRequest) {
    gdk_error_trap_push();
    refuse(event.xselectionrequest);
    gdk_error_trap_pop();
    return GDK_FILTER_REMOVE;
  }
  if (event.type != ClientMessage || event.xclient.message_type != claim->raise_message_ ||
      event.xclient.format != 32) {
    return GDK_FILTER_CONTINUE;
  }
  auto const what = static_cast<RaiseMessage>(event.xclient.data.l[0]);
  auto const from = static_cast<Window>(event.xclient.data.l[1]);
  if (what == RaiseMessage::Answer) {
    if (claim->waiting_ != nullptr && from == claim->awaited_owner_ && !claim->answered_) {
      claim->answered_ = true;
      g_main_loop_quit(claim->waiting_);
    }
  } else if (what == RaiseMessage::Request && from != None &&
             XGetSelectionOwner(x_display(), claim->selection_) == GDK_WINDOW_XID(claim->window_.get())) {
    // Only the owner answers: a window that answers too late finds its selection taken over by
    // the start that gave up on it, which shows a window of its own by then.
    // The start that asked has its answer before the window comes forward: reading the file
    // again may show a box that waits for the user, and the start would take the silence for
    // no window.
    gdk_error_trap_push();
    send_raise_message(from, claim->raise_message_, RaiseMessage::Answer, GDK_WINDOW_XID(claim->window_.get()));
    gdk_flush();
    gdk_error_trap_pop();
    if (claim->raise_source_ == 0) claim->raise_source_ = g_idle_add(&WindowClaim::run_raise, claim);
  }
  return GDK_FILTER_REMOVE;
}

gboolean WindowClaim::run_raise(gpointer self) noexcept {
  auto* const claim = static_cast<WindowClaim*>(self);
  claim->raise_source_ = 0;
  if (claim->raise_) claim->raise_();
  return G_SOURCE_REMOVE;
}

gboolean WindowClaim::give_up_waiting(gpointer self) noexcept {
  auto* const claim = static_cast<WindowClaim*>(self);
  claim->timer_ = 0;
  if (claim->waiting_ != nullptr) g_main_loop_quit(claim->waiting_);
  return G_SOURCE_REMOVE;
}

}  // namespace widgets
