#pragma once

#include <string>
#include <string_view>

// The reminder at login: the user's autostart entry that runs this program with --erinnern.
namespace program {

// The entry's file name, the same as the template the package installs.
inline constexpr std::string_view kAutostartEntryName = "tabletten-erinnerung.desktop";

// Whether the reminder runs at the user's next login: the user's entry, or else a system-wide
// one, exists and is not hidden.
bool reminder_at_login();

// Switches the reminder at login on or off; "" when done, else the German reason it failed.
std::string set_reminder_at_login(bool on);

// Whether the user's own entry exists, hidden or not: the user has chosen then, and is not asked.
bool reminder_at_login_chosen();

// Records that the user wants no reminder at login, with a hidden entry of their own that also
// hides a system-wide one; "" when done, else the German reason it failed.
std::string decline_reminder_at_login();

// The user's entry: $XDG_CONFIG_HOME/autostart/, or ~/.config/autostart/ when that variable is
// unset or not an absolute path.
std::string user_autostart_entry();

// The Exec value that starts `program` with the further words `arguments`, which must need no
// quoting, before the entry's string escaping: the path is always quoted, with \ " ` $ taking a
// backslash inside the quotes and every % doubled.
std::string desktop_entry_exec(std::string_view program, std::string_view arguments);

// The text of the entry that runs `program` with --erinnern at login; `hidden` keeps it from running.
std::string autostart_entry_text(std::string const& program, bool hidden);

}  // namespace program
