#include "program/Autostart.h"

#include <fcntl.h>
#include <gio/gdesktopappinfo.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "handles/GLibPtr.h"
#include "program/BuildFacts.h"
#include "program/ProgramLocation.h"
#include "program/UserFolders.h"
#include "storage/DisplayPath.h"
#include "storage/FileAccess.h"
#include "storage/FileDescriptor.h"
#include "storage/FileReplacement.h"
#include "storage/SupplyFolder.h"
#include "storage/SystemReason.h"
#include "storage/WholeFileWrite.h"

namespace program {
namespace {

using KeyFilePtr = handles::Owned<GKeyFile, g_key_file_free>;

constexpr char const* kGroup = G_KEY_FILE_DESKTOP_GROUP;
// The icon's name in the icon theme, as the install puts it there.
constexpr char const* kIconName = kAppId;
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

std::string quoted(std::string const& path) { return "„" + storage::display_path(path) + "“"; }

std::string own_entry_reason(std::string const& path) {
  return quoted(path) + " ist ein eigener Eintrag, nicht von Tabletten geschrieben; er bleibt, wie er ist.";
}

// Whether the files at `a` and `b` hold the same bytes.
bool same_bytes(char const* a, char const* b) {
  storage::FileDescriptor const first(::open(a, O_RDONLY | O_CLOEXEC));
  storage::FileDescriptor const second(::open(b, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat first_status {};
  struct stat second_status {};
  if (!first.valid() || !second.valid() || ::fstat(first.get(), &first_status) != 0 ||
      ::fstat(second.get(), &second_status) != 0 || !S_ISREG(second_status.st_mode) ||
      first_status.st_size != second_status.st_size) {
    return false;
  }
  std::array<char, 1 << 16> one{};
  std::array<char, 1 << 16> other{};
  for (;;) {
    ssize_t const count = ::read(first.get(), one.data(), one.size());
    if (count < 0) return false;
    if (count == 0) return ::read(second.get(), other.data(), 1) == 0;
    auto const wanted = static_cast<std::size_t>(count);
    std::size_t got = 0;
    while (got < wanted) {
      ssize_t const more = ::read(second.get(), other.data() + got, wanted - got);
      if (more <= 0) return false;
      got += static_cast<std::size_t>(more);
    }
    if (std::memcmp(one.data(), other.data(), wanted) != 0) return false;
  }
}

// Whether GLib, as desktops use it, reads the entry at `path` as one it can start.
bool glib_reads_entry(std::string const& path) {
  handles::GObjectPtr<GDesktopAppInfo> const info(g_desktop_app_info_new_from_filename(path.c_str()));
  return info != nullptr;
}

// A save into the autostart folder waits for nobody but another program's clean-up of its own
// temporary files, which takes a moment.
storage::file_access::Deadline write_deadline() { return std::chrono::steady_clock::now() + std::chrono::seconds{2}; }

// Puts `content` at `path` in place of the program's entry, in one step, with the mode the umask
// leaves, so a session starting meanwhile reads the old entry or the new one whole.
std::string replace_entry(std::string const& path, std::string_view content) {
  if (int const error = storage::write_whole_file(path, content, 0666); error != 0) return failure(path, error);
  return {};
}

// Puts the entry where there is none, never over one that appeared meanwhile.
std::string create_entry(std::string const& path, std::string_view content) {
  std::optional<storage::WriteOutcome> const outcome = storage::create_new(path, content, write_deadline());
  if (!outcome) return own_entry_reason(path);
  return outcome->ok ? std::string() : failure(path, outcome->error);
}

std::string write_entry(bool hidden, EntryOwner owner) {
  AutostartProgram const program = autostart_program();
  if (program.path.empty()) return program.refusal;
  std::string const text = autostart_entry_text(program.path, hidden);
  std::string const path = user_autostart_entry();
  std::string const folder = storage::folder_of(path);
  if (std::string reason = storage::make_private_folder(folder); !reason.empty()) return reason;
  if (std::optional<std::string> const closed = storage::unwritable_folder(path)) return failure(*closed, EACCES);
  std::string written = owner == EntryOwner::None ? create_entry(path, text) : replace_entry(path, text);
  if (!written.empty()) return written;
  if (glib_reads_entry(path)) return {};
  ::unlink(path.c_str());
  return "GLib kann den geschriebenen Autostart-Eintrag " + quoted(path) + " nicht lesen; er ist wieder entfernt.";
}

std::string remove_entry(EntryOwner owner) {
  std::string const path = user_autostart_entry();
  if (owner == EntryOwner::None) return {};
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return failure(path, errno);
  return {};
}

// How a character that an entry cannot carry safely is named.
std::string_view unsafe_character(char c) {
  switch (c) {
    case '%': return "das Zeichen „%“";
    case '"': return "das Zeichen „\"“";
    case '`': return "das Zeichen „`“";
    case '$': return "das Zeichen „$“";
    case '\\': return "das Zeichen „\\“";
    case '\n':
    case '\r': return "einen Zeilenumbruch";
    default: return {};
  }
}

constexpr std::string_view kDeletedSuffix = " (deleted)";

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
  if (!arguments.empty()) {
    exec += ' ';
    exec += arguments;
  }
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
  g_key_file_set_string(file, kGroup, G_KEY_FILE_DESKTOP_KEY_COMMENT, kReminderComment);
  g_key_file_set_string(file, kGroup, G_KEY_FILE_DESKTOP_KEY_TRY_EXEC, program.c_str());
  g_key_file_set_string(file, kGroup, G_KEY_FILE_DESKTOP_KEY_EXEC, desktop_entry_exec(program, "--erinnern").c_str());
  g_key_file_set_string(file, kGroup, G_KEY_FILE_DESKTOP_KEY_ICON, kIconName);
  g_key_file_set_boolean(file, kGroup, G_KEY_FILE_DESKTOP_KEY_TERMINAL, FALSE);
  g_key_file_set_boolean(file, kGroup, "X-GNOME-Autostart-enabled", TRUE);
  if (hidden) g_key_file_set_boolean(file, kGroup, G_KEY_FILE_DESKTOP_KEY_HIDDEN, TRUE);
  g_key_file_set_string(file, kGroup, std::string(kAutostartMarkerKey).c_str(),
                        std::string(kAutostartMarkerValue).c_str());
  handles::GFreePtr<gchar> const text(g_key_file_to_data(file, nullptr, nullptr));
  return text.get();
}

EntryOwner user_entry_owner() {
  std::string const path = user_autostart_entry();
  struct stat status {};
  // An entry that cannot be looked at may be anyone's; a missing folder holds none.
  if (::lstat(path.c_str(), &status) != 0) {
    return errno == ENOENT || errno == ENOTDIR ? EntryOwner::None : EntryOwner::User;
  }
  if (!S_ISREG(status.st_mode)) return EntryOwner::User;
  KeyFilePtr const entry(g_key_file_new());
  if (g_key_file_load_from_file(entry.get(), path.c_str(), G_KEY_FILE_NONE, nullptr) == FALSE) return EntryOwner::User;
  handles::GFreePtr<gchar> const marker(
      g_key_file_get_string(entry.get(), kGroup, std::string(kAutostartMarkerKey).c_str(), nullptr));
  return marker != nullptr && std::string_view(marker.get()) == kAutostartMarkerValue ? EntryOwner::Program
                                                                                      : EntryOwner::User;
}

std::string unsafe_program_path_reason(std::string const& program) {
  for (char const c : program) {
    std::string_view const named = unsafe_character(c);
    if (named.empty()) continue;
    return "Der Pfad der Programmdatei " + quoted(program) + " enthält " + std::string(named) +
           ". Ein Autostart-Eintrag kann ihn nicht sicher nennen. Bitte Tabletten in einen Ordner legen, "
           "dessen Pfad keines der Zeichen % \" ` $ \\ und keinen Zeilenumbruch enthält.";
  }
  if (g_utf8_validate(program.data(), static_cast<gssize>(program.size()), nullptr) == FALSE) {
    return "Der Pfad der Programmdatei " + quoted(program) +
           " ist kein UTF-8-Text, den ein Autostart-Eintrag nennen kann.";
  }
  return {};
}

AutostartProgram autostart_program() {
  std::string const link = program_file();
  struct stat running {};
  if (link.empty() || ::stat(kRunningProgram, &running) != 0) {
    return {{}, storage::display_path(kRunningProgram) + ": " + storage::system_reason(ENOENT)};
  }
  std::string path = link;
  struct stat named {};
  bool const same = ::stat(link.c_str(), &named) == 0 && storage::file_access::same_file(named, running);
  if (!same) {
    // The system names a program file that was removed or replaced while it ran by its old
    // path and this suffix; the file now at that path counts only when it is this very program.
    if (!link.ends_with(kDeletedSuffix)) {
      return {{}, "Die Programmdatei " + quoted(link) + " ist nicht mehr da. Bitte Tabletten neu starten."};
    }
    path = link.substr(0, link.size() - kDeletedSuffix.size());
    if (::access(path.c_str(), F_OK) != 0) {
      return {{},
              "Die Programmdatei " + quoted(path) +
                  " wurde gelöscht, während Tabletten lief. Bitte Tabletten neu starten."};
    }
    if (!same_bytes(kRunningProgram, path.c_str())) {
      return {{},
              "Die Programmdatei " + quoted(path) +
                  " wurde durch eine andere ersetzt, während Tabletten lief. Bitte Tabletten neu starten."};
    }
  }
  if (std::string reason = unsafe_program_path_reason(path); !reason.empty()) return {{}, std::move(reason)};
  return {std::move(path), {}};
}

bool reminder_at_login() {
  std::string const user = user_autostart_entry();
  if (::access(user.c_str(), F_OK) == 0) return runs_at_login(user);
  std::optional<std::string> const system = system_entry();
  return system && runs_at_login(*system);
}

bool reminder_at_login_chosen() { return user_entry_owner() != EntryOwner::None; }

std::string set_reminder_at_login(bool on, bool over_own_entry) {
  EntryOwner const owner = user_entry_owner();
  if (owner == EntryOwner::User && !over_own_entry) return own_entry_reason(user_autostart_entry());
  if (on) return write_entry(false, owner);
  // Only a hidden entry of the user's own keeps a system-wide one from running.
  return system_entry() ? write_entry(true, owner) : remove_entry(owner);
}

std::string decline_reminder_at_login() {
  EntryOwner const owner = user_entry_owner();
  if (owner == EntryOwner::User) return own_entry_reason(user_autostart_entry());
  return write_entry(true, owner);
}

}  // namespace program
