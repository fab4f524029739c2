#include "program/Autostart.h"

#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "handles/GLibPtr.h"
#include "program/ProgramLocation.h"
#include "program/UserFolders.h"
#include "storage/DisplayPath.h"
#include "storage/SupplyFolder.h"
#include "storage/SystemReason.h"

namespace program {
namespace {

using KeyFilePtr = handles::Owned<GKeyFile, g_key_file_free>;

constexpr char const* kGroup = G_KEY_FILE_DESKTOP_GROUP;
// The icon's name in the icon theme, as the install puts it there.
constexpr char const* kIconName = TABLETTEN_APP_ID;
constexpr std::string_view kAutostartFolder = "autostart/";
constexpr std::string_view kSystemConfigDefault = "/etc/xdg";

// The first system-wide entry of the name, in $XDG_CONFIG_DIRS' order of importance (default
// /etc/xdg); relative folders in the list are passed over.
std::optional<std::string> system_entry() {
  char const* const listed = std::getenv("XDG_CONFIG_DIRS");
  std::string const folders = listed != nullptr && listed[0] != '\0' ? listed : std::string(kSystemConfigDefault);
  std::size_t start = 0;
  while (start <= folders.size()) {
    std::size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    std::string const folder = folders.substr(start, end - start);
    start = end + 1;
    if (!is_absolute(folder)) continue;
    std::string const path = as_folder(folder) + std::string(kAutostartFolder) + std::string(kAutostartEntryName);
    if (::access(path.c_str(), F_OK) == 0) return path;
  }
  return std::nullopt;
}

// Whether the entry at `path` runs at login: it exists, can be read as an entry, and neither
// hides itself nor is switched off the way GNOME's session settings do it.
bool runs_at_login(std::string const& path) {
  KeyFilePtr const entry(g_key_file_new());
  if (g_key_file_load_from_file(entry.get(), path.c_str(), G_KEY_FILE_NONE, nullptr) == FALSE) return false;
  if (g_key_file_get_boolean(entry.get(), kGroup, G_KEY_FILE_DESKTOP_KEY_HIDDEN, nullptr) != FALSE) return false;
  GError* raw_error = nullptr;
  gboolean const enabled = g_key_file_get_boolean(entry.get(), kGroup, "X-GNOME-Autostart-enabled", &raw_error);
  handles::GErrorPtr const error(raw_error);
  return error != nullptr || enabled != FALSE;
}

std::string failure(std::string const& path, int error) {
  return storage::display_path(path) + ": " + storage::system_reason(error);
}

// Puts `content` at `path` in one step, by a new file beside it that the umask gives its mode,
// so a session starting meanwhile reads the old entry or the new one whole.
std::string write_atomically(std::string const& path, std::string_view content) {
  std::string const folder = storage::folder_of(path);
  if (std::string reason = storage::make_private_folder(folder); !reason.empty()) return reason;
  std::string temporary = folder + "." + std::string(kAutostartEntryName) + ".XXXXXX";
  int const fd = g_mkstemp_full(temporary.data(), O_WRONLY | O_CLOEXEC, 0666);
  // The folder as a user names it, without the "/" at its end.
  if (fd < 0) return failure(folder.substr(0, folder.size() - 1), errno);
  int error = 0;
  for (std::size_t written = 0; error == 0 && written < content.size();) {
    ssize_t const count = ::write(fd, content.data() + written, content.size() - written);
    if (count < 0 && errno != EINTR) error = errno;
    if (count > 0) written += static_cast<std::size_t>(count);
  }
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error == 0) return {};
  ::unlink(temporary.c_str());
  return failure(path, error);
}

std::string write_entry(bool hidden) {
  std::string const program = program_file();
  if (program.empty()) return storage::display_path(kRunningProgram) + ": " + storage::system_reason(ENOENT);
  return write_atomically(user_autostart_entry(), autostart_entry_text(program, hidden));
}

std::string remove_entry() {
  std::string const path = user_autostart_entry();
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return failure(path, errno);
  return {};
}

}  // namespace

std::string user_autostart_entry() {
  char const* const variable = std::getenv("XDG_CONFIG_HOME");
  std::optional<std::string_view> const config_home =
      variable != nullptr ? std::optional<std::string_view>(variable) : std::nullopt;
  // Without any home the root folder is the one left, where the write then fails with a reason.
  std::string const folder =
      is_absolute(config_home) ? as_folder(*config_home) : as_folder(home_folder().value_or("/")) + ".config/";
  return folder + std::string(kAutostartFolder) + std::string(kAutostartEntryName);
}

std::string desktop_entry_exec(std::string_view program, std::string_view arguments) {
  std::string exec = "\"";
  for (char const c : program) {
    if (c == '\\' || c == '"' || c == '`' || c == '$') exec += '\\';
    if (c == '%') exec += '%';
    exec += c;
  }
  exec += '"';
  if (!arguments.empty()) exec += " " + std::string(arguments);
  return exec;
}

std::string autostart_entry_text(std::string const& program, bool hidden) {
  KeyFilePtr const entry(g_key_file_new());
  GKeyFile* const file = entry.get();
  // The same values as the template the package installs; GKeyFile does the string escaping.
  g_key_file_set_string(file, kGroup, G_KEY_FILE_DESKTOP_KEY_TYPE, G_KEY_FILE_DESKTOP_TYPE_APPLICATION);
  g_key_file_set_string(file, kGroup, G_KEY_FILE_DESKTOP_KEY_VERSION, "1.4");
  g_key_file_set_string(file, kGroup, G_KEY_FILE_DESKTOP_KEY_NAME, "Tabletten-Erinnerung");
  g_key_file_set_string(file, kGroup, G_KEY_FILE_DESKTOP_KEY_GENERIC_NAME, "Erinnerung an den Medikamentenvorrat");
  g_key_file_set_string(file, kGroup, G_KEY_FILE_DESKTOP_KEY_COMMENT, TABLETTEN_REMINDER_COMMENT);
  g_key_file_set_string(file, kGroup, G_KEY_FILE_DESKTOP_KEY_TRY_EXEC, program.c_str());
  g_key_file_set_string(file, kGroup, G_KEY_FILE_DESKTOP_KEY_EXEC, desktop_entry_exec(program, "--erinnern").c_str());
  g_key_file_set_string(file, kGroup, G_KEY_FILE_DESKTOP_KEY_ICON, kIconName);
  g_key_file_set_boolean(file, kGroup, G_KEY_FILE_DESKTOP_KEY_TERMINAL, FALSE);
  g_key_file_set_boolean(file, kGroup, "X-GNOME-Autostart-enabled", TRUE);
  if (hidden) g_key_file_set_boolean(file, kGroup, G_KEY_FILE_DESKTOP_KEY_HIDDEN, TRUE);
  handles::GFreePtr<gchar> const text(g_key_file_to_data(file, nullptr, nullptr));
  return text.get();
}

bool reminder_at_login() {
  std::string const user = user_autostart_entry();
  if (::access(user.c_str(), F_OK) == 0) return runs_at_login(user);
  std::optional<std::string> const system = system_entry();
  return system && runs_at_login(*system);
}

bool reminder_at_login_chosen() { return ::access(user_autostart_entry().c_str(), F_OK) == 0; }

std::string set_reminder_at_login(bool on) {
  if (on) return write_entry(false);
  // Only a hidden entry of the user's own keeps a system-wide one from running.
  return system_entry() ? write_entry(true) : remove_entry();
}

std::string decline_reminder_at_login() { return write_entry(true); }

}  // namespace program
