// Owns the X selection of a supply file's window as a window of the program would, claiming in
// _NET_WM_PID and WM_CLIENT_MACHINE whatever it is told, and answers every request to come to
// the front at once: what a program that is not the window looks like to a start.
//   fake_window_owner SUPPLY_FILE PID|own HOST
// Prints "owner" once it owns the selection and "asked" for each request, then runs until killed.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "program/WindowSelection.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  Display* const display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  std::string const selection_name = program::window_selection_name(argv[1]);
  std::string const message_name = program::raise_message_name();
  Atom const selection = XInternAtom(display, selection_name.c_str(), False);
  Atom const message = XInternAtom(display, message_name.c_str(), False);
  Window const own = XCreateSimpleWindow(display, DefaultRootWindow(display), -1, -1, 1, 1, 0, 0, 0);
  long const pid = std::string(argv[2]) == "own" ? static_cast<long>(getpid()) : std::atol(argv[2]);
  XChangeProperty(display, own, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char const*>(&pid), 1);
  std::string const host = argv[3];
  XChangeProperty(display, own, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<unsigned char const*>(host.data()), static_cast<int>(host.size()));
  XSetSelectionOwner(display, selection, own, CurrentTime);
  XSync(display, False);
  if (XGetSelectionOwner(display, selection) != own) return 1;
  std::puts("owner");
  std::fflush(stdout);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type != ClientMessage || event.xclient.message_type != message || event.xclient.data.l[0] != 1) continue;
    XEvent answer{};
    answer.xclient.type = ClientMessage;
    answer.xclient.window = static_cast<Window>(event.xclient.data.l[1]);
    answer.xclient.message_type = message;
    answer.xclient.format = 32;
    answer.xclient.data.l[0] = 2;
    answer.xclient.data.l[1] = static_cast<long>(own);
    XSendEvent(display, answer.xclient.window, False, NoEventMask, &answer);
    XFlush(display);
    std::puts("asked");
    std::fflush(stdout);
  }
}
