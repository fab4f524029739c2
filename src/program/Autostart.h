#pragma once

#include <string>
#include <string_view>

// The reminder at login: the user's autostart entry that runs this program with --erinnern.
namespace program {

// The entry's file name, the same as the template the package installs.
inline constexpr std::string_view kAutostartEntryName = "tabletten-erinnerung.desktop";

// The key that marks an entry as the program's own; an entry of the name without it is the
// user's, which the program never overwrites or removes unasked.
inline constexpr std::string_view kAutostartMarkerKey = "X-Tabletten-Erinnerung";
inline constexpr std::string_view kAutostartMarkerValue = "1";

// Whose the user's entry is: none there, the program's (it carries the marker), or the user's
// own (anything else of the name, also a link or a file that is no entry).
enum class EntryOwner { None, Program, User };
EntryOwner user_entry_owner();

// Whether the reminder runs at the user's next login: the user's entry, or else a system-wide
// one, exists and is not hidden.
bool reminder_at_login();

// Switches the reminder at login on or off; "" when done, else the German reason it failed.
// The user's own entry is replaced or removed only with `over_own_entry`, after the user agreed.
[[nodiscard]] std::string set_reminder_at_login(bool on, bool over_own_entry = false);

// Whether the user's own entry exists, hidden or not: the user has chosen then, and is not asked.
bool reminder_at_login_chosen();

// Records that the user wants no reminder at login, with a hidden entry of their own that also
// hides a system-wide one; "" when done, else the German reason it failed. Never over an entry
// of the user's own.
[[nodiscard]] std::string decline_reminder_at_login();

// The user's entry: $XDG_CONFIG_HOME/autostart/, or ~/.config/autostart/ when that variable is
// unset or not an absolute path.
std::string user_autostart_entry();

// The program file an entry may name: the running program's file as it is on disk, also after
// it was replaced by the same program while running. `path` is empty when there is none such
// or its path cannot stand in an entry safely; `refusal` then says why, in German.
struct AutostartProgram {
  std::string path;
  std::string refusal;
};
AutostartProgram autostart_program();

// The German reason a program path cannot stand in an entry, or "" when it can: the characters
// that a desktop's field codes or a shell's double quotes would read, and line breaks.
std::string unsafe_program_path_reason(std::string const& program);

// The Exec value that starts `program` with the further words `arguments`, which must need no
// quoting, before the entry's string escaping: the path is always quoted, with \ " ` $ taking a
// backslash inside the quotes and every % doubled.
std::string desktop_entry_exec(std::string_view program, std::string_view arguments);

// The text of the entry that runs `program` with --erinnern at login, with the program's marker;
// `hidden` keeps it from running.
std::string autostart_entry_text(std::string const& program, bool hidden);

}  // namespace program
