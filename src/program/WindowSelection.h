#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace program {

// The name of the X selection owned by the window that shows `supply_file`; a selection belongs
// to one display, so the display needs no part in it. One supply file has one name however the
// path is spelt: the path is resolved through links and "." and ".." where it exists. A valid
// atom name (printable ASCII) for any bytes of the path.
std::string window_selection_name(std::string const& supply_file);

// The type of the client messages with which a start asks the owner of a window's selection to
// bring its window to the front, and the owner answers.
std::string raise_message_name();

// What the owner of a window's selection says of itself on the display: its process id
// (_NET_WM_PID, 0 where it says none) and its host (WM_CLIENT_MACHINE).
struct OwnerClaim {
  long pid = 0;
  std::string host;
};

// What the system says of a process: the program file it runs (as /proc/PID/exe names it) and
// the user who owns it.
struct ProcessIdentity {
  std::string program_file;
  uid_t user = 0;
  bool operator==(ProcessIdentity const&) const = default;
};

// This process as an owner's claim is measured against.
struct ThisProcess {
  long pid = 0;
  std::string host;
  ProcessIdentity identity;
};

// Whether the owner is believed to be this program run by this user, and so asked to raise its
// window: it claims a process on this host other than this one, and that process, as the
// system tells of it (`claimed_process`, nullopt when the system tells nothing), runs the same
// program file for the same user.
bool owner_believed(OwnerClaim const& claim, std::optional<ProcessIdentity> const& claimed_process,
                    ThisProcess const& self);

// The program file and user of the process `pid`, as /proc tells them; nullopt when it tells
// nothing (no such process, or one whose program file it hides).
std::optional<ProcessIdentity> process_identity(long pid);

// This process: its id, this host's name (as Xlib names it in WM_CLIENT_MACHINE) and its identity.
ThisProcess this_process();

}  // namespace program
