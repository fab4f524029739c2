#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "program/Autostart.h"
#include "program/ProgramLocation.h"
#include "support/ChildProcess.h"
#include "support/FileBytes.h"
#include "support/Pipe.h"
#include "support/RunInChild.h"
#include "support/Sandbox.h"
#include "support/ScopedEnvironment.h"

namespace {

using testing_support::ChildProcess;
using testing_support::ChildUser;
using testing_support::read_file;
using testing_support::run_in_child;
using testing_support::Sandbox;
using testing_support::ScopedEnvironment;

std::string const entry_name(program::kAutostartEntryName);

// The lines of an entry, each with its line feed, so that a key is found whole.
bool has_line(std::string const& text, std::string const& line) {
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// The user's and the system's configuration folders in the sandbox: nothing outside it counts.
class AutostartTest : public testing::Test {
 protected:
  Sandbox box_;
  ScopedEnvironment home_{"HOME", box_.path("home").c_str()};
  ScopedEnvironment config_home_{"XDG_CONFIG_HOME", box_.path("config").c_str()};
  // A relative folder first, which the search passes over: only absolute folders count.
  ScopedEnvironment config_dirs_{"XDG_CONFIG_DIRS", ("system:" + box_.path("system")).c_str()};

  [[nodiscard]] std::string user_entry() const { return box_.path("config/autostart/" + entry_name); }
  void put_system_entry(std::string_view extra) const {
    std::filesystem::create_directories(box_.path("system/autostart"));
    box_.write("system/autostart/" + entry_name,
               "[Desktop Entry]\nType=Application\nName=Tabletten-Erinnerung\nExec=tabletten --erinnern\n" +
                   std::string(extra));
  }
};

enum class ConfigHome { Absolute, Unset, Empty, Relative };

struct LocationCase {
  char const* name;
  ConfigHome config_home;
  char const* expected_folder;  // in the sandbox
};

std::ostream& operator<<(std::ostream& out, LocationCase const& c) { return out << c.name; }

class AutostartLocationTest : public testing::TestWithParam<LocationCase> {};

// The entry goes into the user's autostart folder, where session managers look, with the mode
// the umask leaves, and names this very program; switched off, it is gone, and with it the choice.
TEST_P(AutostartLocationTest, switches_the_entry_on_and_off_where_the_session_looks) {
  LocationCase const& c = GetParam();
  Sandbox box;
  ScopedEnvironment const home("HOME", box.path("home").c_str());
  ScopedEnvironment const dirs("XDG_CONFIG_DIRS", box.path("system").c_str());
  std::string const absolute = box.path("xdg");
  std::optional<ScopedEnvironment> config_home;
  switch (c.config_home) {
    case ConfigHome::Absolute: config_home.emplace("XDG_CONFIG_HOME", absolute.c_str()); break;
    case ConfigHome::Unset: config_home.emplace("XDG_CONFIG_HOME", nullptr); break;
    case ConfigHome::Empty: config_home.emplace("XDG_CONFIG_HOME", ""); break;
    case ConfigHome::Relative: config_home.emplace("XDG_CONFIG_HOME", "xdg"); break;
  }
  std::string const expected = box.path(c.expected_folder) + "autostart/" + entry_name;
  EXPECT_EQ(program::user_autostart_entry(), expected);
  EXPECT_FALSE(program::reminder_at_login());

  mode_t const mask = ::umask(022);
  std::string const switched_on = program::set_reminder_at_login(true);
  ::umask(mask);
  EXPECT_EQ(switched_on, "");
  EXPECT_TRUE(program::reminder_at_login());
  EXPECT_TRUE(program::reminder_at_login_chosen());
  struct stat status {};
  ASSERT_EQ(::stat(expected.c_str(), &status), 0) << expected;
  EXPECT_EQ(status.st_mode & 07777, 0644U);
  std::string const text = read_file(expected);
  std::string const program = program::program_file();
  EXPECT_TRUE(has_line(text, "Exec=\"" + program + "\" --erinnern")) << text;
  EXPECT_TRUE(has_line(text, "TryExec=" + program)) << text;
  EXPECT_TRUE(has_line(text, "X-GNOME-Autostart-enabled=true")) << text;
  EXPECT_TRUE(has_line(text, "X-Tabletten-Erinnerung=1")) << text;
  EXPECT_EQ(program::user_entry_owner(), program::EntryOwner::Program);
  EXPECT_EQ(text.find("Hidden"), std::string::npos) << text;

  EXPECT_EQ(program::set_reminder_at_login(false), "");
  EXPECT_EQ(read_file(expected), "<missing>");
  EXPECT_FALSE(program::reminder_at_login());
  EXPECT_FALSE(program::reminder_at_login_chosen());
  // Nothing was written anywhere else: the one folder made is the expected one's.
  EXPECT_EQ(box.listing(), std::string(c.expected_folder).substr(0, std::string(c.expected_folder).find('/')) + " ");
}

INSTANTIATE_TEST_SUITE_P(Cases, AutostartLocationTest,
                         testing::Values(LocationCase{"config_home_absolute", ConfigHome::Absolute, "xdg/"},
                                         LocationCase{"config_home_unset", ConfigHome::Unset, "home/.config/"},
                                         LocationCase{"config_home_empty", ConfigHome::Empty, "home/.config/"},
                                         LocationCase{"config_home_relative", ConfigHome::Relative, "home/.config/"}),
                         [](testing::TestParamInfo<LocationCase> const& variant) {
                           return std::string(variant.param.name);
                         });

// A system-wide entry runs unless the user's own entry hides it; switching off cannot remove it,
// so it writes the hidden entry, and switching on again makes the user's entry run.
TEST_F(AutostartTest, a_system_wide_entry_is_hidden_by_the_users_own_entry) {
  put_system_entry("");
  EXPECT_TRUE(program::reminder_at_login());
  EXPECT_FALSE(program::reminder_at_login_chosen());

  EXPECT_EQ(program::set_reminder_at_login(false), "");
  EXPECT_TRUE(has_line(read_file(user_entry()), "Hidden=true")) << read_file(user_entry());
  EXPECT_FALSE(program::reminder_at_login());
  EXPECT_TRUE(program::reminder_at_login_chosen());

  EXPECT_EQ(program::set_reminder_at_login(true), "");
  EXPECT_EQ(read_file(user_entry()).find("Hidden"), std::string::npos);
  EXPECT_TRUE(program::reminder_at_login());
}

// What decides without an entry of the user's: the system-wide one, as it says of itself.
TEST_F(AutostartTest, without_a_user_entry_the_system_wide_one_decides) {
  struct Case {
    char const* extra;
    bool runs;
  };
  for (Case const& c : {Case{"", true}, Case{"Hidden=true\n", false}, Case{"X-GNOME-Autostart-enabled=false\n", false},
                        Case{"X-GNOME-Autostart-enabled=true\n", true}}) {
    put_system_entry(c.extra);
    EXPECT_EQ(program::reminder_at_login(), c.runs) << c.extra;
  }
}

// Declining leaves a hidden entry of the user's, which is the user's choice, with or without a
// system-wide entry.
TEST_F(AutostartTest, declining_writes_a_hidden_entry_that_counts_as_chosen) {
  for (bool const system_wide : {false, true}) {
    if (system_wide) put_system_entry("");
    EXPECT_EQ(program::decline_reminder_at_login(), "");
    EXPECT_TRUE(has_line(read_file(user_entry()), "Hidden=true")) << read_file(user_entry());
    EXPECT_FALSE(program::reminder_at_login()) << system_wide;
    EXPECT_TRUE(program::reminder_at_login_chosen()) << system_wide;
  }
}

// A folder the user may not write: the reason names the path and what the system said, and an
// entry already there stays.
TEST_F(AutostartTest, an_unwritable_folder_gives_the_reason_with_the_path) {
  std::filesystem::create_directories(box_.path("config/autostart"));
  ::chmod(box_.path("config").c_str(), 0777);
  ::chmod(box_.path("config/autostart").c_str(), 0555);
  std::string const refused_write =
      run_in_child([] { return program::set_reminder_at_login(true); }, ChildUser::Ordinary);
  EXPECT_EQ(refused_write, box_.path("config/autostart") + ": Keine Berechtigung");

  ::chmod(box_.path("config/autostart").c_str(), 0777);
  ASSERT_EQ(program::set_reminder_at_login(true), "");
  ::chmod(box_.path("config/autostart").c_str(), 0555);
  std::string const refused_removal =
      run_in_child([] { return program::set_reminder_at_login(false); }, ChildUser::Ordinary);
  EXPECT_EQ(refused_removal, user_entry() + ": Keine Berechtigung");
  EXPECT_TRUE(program::reminder_at_login());

  ::chmod(box_.path("config/autostart").c_str(), 0777);
  std::filesystem::remove_all(box_.path("config/autostart"));
  ::chmod(box_.path("config").c_str(), 0555);
  std::string const refused_folder =
      run_in_child([] { return program::decline_reminder_at_login(); }, ChildUser::Ordinary);
  EXPECT_EQ(refused_folder, box_.path("config/autostart") + ": Keine Berechtigung");
}

// The program's path is quoted as the installed entries quote it: in double quotes, with \ " ` $
// escaped and % doubled for Exec, and every backslash doubled once more by the entry's string
// escaping; TryExec carries the path with only the string escaping.
TEST(DesktopEntryExec, quotes_the_program_as_the_installed_entries_do) {
  struct Case {
    char const* program;
    char const* exec;
    char const* exec_line;
    char const* try_exec_line;
  };
  Case const cases[] = {
      {"/usr/bin/tabletten", R"("/usr/bin/tabletten" --erinnern)", R"(Exec="/usr/bin/tabletten" --erinnern)",
       "TryExec=/usr/bin/tabletten"},
      {"/opt/Meine Programme/tabletten", R"("/opt/Meine Programme/tabletten" --erinnern)",
       R"(Exec="/opt/Meine Programme/tabletten" --erinnern)", "TryExec=/opt/Meine Programme/tabletten"},
      {R"(/p/$HOME & "Co"/`x`/b\c/100%/tabletten)", R"("/p/\$HOME & \"Co\"/\`x\`/b\\c/100%%/tabletten" --erinnern)",
       R"(Exec="/p/\\$HOME & \\"Co\\"/\\`x\\`/b\\\\c/100%%/tabletten" --erinnern)",
       R"(TryExec=/p/$HOME & "Co"/`x`/b\\c/100%/tabletten)"},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(program::desktop_entry_exec(c.program, "--erinnern"), c.exec);
    std::string const text = program::autostart_entry_text(c.program, false);
    EXPECT_TRUE(has_line(text, c.exec_line)) << text;
    EXPECT_TRUE(has_line(text, c.try_exec_line)) << text;
  }
}

// What a process wrote to its standard output and error until the last holder of them closed
// them, which for `gio launch` includes the program it started; and how it ended.
struct Finished {
  int status = -1;
  std::string output;
};

Finished run_to_end(std::vector<std::string> arguments, std::vector<std::string> const& environment = {}) {
  testing_support::Pipe pipe = testing_support::make_pipe();
  pid_t const pid = ::fork();
  if (pid == 0) {
    ::dup2(pipe.write_end.get(), STDOUT_FILENO);
    ::dup2(pipe.write_end.get(), STDERR_FILENO);
    for (std::string const& setting : environment) ::putenv(const_cast<char*>(setting.c_str()));
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ChildProcess child(pid);
  pipe.write_end = {};
  Finished finished;
  // A program that never lets go of the pipe fails the test instead of hanging it.
  auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds{30};
  for (;;) {
    auto const left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd readable{pipe.read_end.get(), POLLIN, 0};
    if (left.count() <= 0 || ::poll(&readable, 1, static_cast<int>(left.count())) <= 0) {
      finished.output += "<still open after 30 s>";
      break;
    }
    char buffer[4096];
    ssize_t const count = ::read(pipe.read_end.get(), buffer, sizeof buffer);
    if (count <= 0) break;
    finished.output.append(buffer, static_cast<std::size_t>(count));
  }
  finished.status = child.wait();
  return finished;
}

// The entries the program writes pass the check desktops and Debian run on desktop entries.
TEST_F(AutostartTest, the_written_entries_pass_desktop_file_validate) {
  ASSERT_EQ(program::set_reminder_at_login(true), "");
  Finished const on = run_to_end({"desktop-file-validate", user_entry()});
  EXPECT_EQ(on.status, 0);
  EXPECT_EQ(on.output, "");

  ASSERT_EQ(program::decline_reminder_at_login(), "");
  Finished const hidden = run_to_end({"desktop-file-validate", user_entry()});
  EXPECT_EQ(hidden.status, 0);
  EXPECT_EQ(hidden.output, "");

  box_.write(entry_name, program::autostart_entry_text(R"(/p/$HOME & "Co"/`x`/b\c/100%/tabletten)", false));
  Finished const quoted = run_to_end({"desktop-file-validate", box_.path(entry_name)});
  EXPECT_EQ(quoted.status, 0);
  EXPECT_EQ(quoted.output, "");
}

// A desktop starts the entry the program writes with the reminder of the program it names, even
// from a folder whose name needs quoting; once that program is gone, the entry starts nothing.
// GLib looks for the program by the Exec value before it undoes the doubled %, so a folder with a
// % is left to the quoting test above. The reminder, without a session bus to show its notification on, says on
// standard error that the supply file beside it is missing, which names the program's folder.
TEST_F(AutostartTest, gio_launch_of_the_entry_starts_the_reminder_of_the_program_it_names) {
#ifndef TABLETTEN_PROGRAM
  GTEST_SKIP() << "the program is built with the window only";
#else
  std::string const folder = box_.path(R"(Meine Programme ($HOME & "Co") `x` b\c/)");
  std::filesystem::create_directories(folder);
  std::string const program = folder + "tabletten";
  std::filesystem::copy_file(TABLETTEN_PROGRAM, program);
  box_.write(entry_name, program::autostart_entry_text(program, false));
  std::vector<std::string> const environment = {"DBUS_SESSION_BUS_ADDRESS=unix:path=" + box_.path("kein-bus"),
                                                "XDG_DATA_HOME=" + box_.path("data")};
  std::string const reminder_line = "\ntabletten: " + folder + "Tabletten.ini\n";

  Finished const launched = run_to_end({"gio", "launch", box_.path(entry_name)}, environment);
  EXPECT_TRUE(WIFEXITED(launched.status) && WEXITSTATUS(launched.status) == 0) << launched.output;
  EXPECT_NE(launched.output.find(reminder_line), std::string::npos) << launched.output;

  std::filesystem::remove(program);
  Finished const gone = run_to_end({"gio", "launch", box_.path(entry_name)}, environment);
  EXPECT_FALSE(WIFEXITED(gone.status) && WEXITSTATUS(gone.status) == 0) << gone.output;
  EXPECT_EQ(gone.output.find(reminder_line), std::string::npos) << gone.output;
#endif
}

// An entry of the name that is not the program's own, whatever it holds, is the user's: the
// program neither overwrites nor removes it, with or without a system-wide entry, until the
// user agrees; then it goes as the program's own would.
TEST_F(AutostartTest, the_users_own_entry_stays_until_the_user_agrees) {
  struct Case {
    char const* name;
    char const* content;  // nullptr: a link to a file of notes
  };
  Case const cases[] = {
      {"an entry of the user's",
       "[Desktop Entry]\nType=Application\nName=Meine Erinnerung\nExec=tabletten --erinnern=14\n"},
      {"a marker of another value",
       "[Desktop Entry]\nType=Application\nName=Tabletten-Erinnerung\nExec=tabletten --erinnern\n"
       "X-Tabletten-Erinnerung=0\n"},
      {"no entry at all", "Notizen\n"},
      {"a link", nullptr},
  };
  std::string const notes = box_.path("notizen.txt");
  for (Case const& c : cases) {
    for (bool const system_wide : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (system_wide ? ", with a system-wide entry" : ""));
      std::filesystem::remove_all(box_.path("system"));
      if (system_wide) put_system_entry("");
      std::filesystem::create_directories(box_.path("config/autostart"));
      std::filesystem::remove(user_entry());
      box_.write("notizen.txt", "[Desktop Entry]\nName=Notizen\n");
      if (c.content != nullptr) {
        box_.write("config/autostart/" + entry_name, c.content);
      } else {
        std::filesystem::create_symlink(notes, user_entry());
      }
      std::string const before = read_file(user_entry());
      EXPECT_EQ(program::user_entry_owner(), program::EntryOwner::User);
      EXPECT_TRUE(program::reminder_at_login_chosen());
      EXPECT_EQ(
          program::set_reminder_at_login(true),
          "„" + user_entry() + "“ ist ein eigener Eintrag, nicht von Tabletten geschrieben; er bleibt, wie er ist.");
      EXPECT_NE(program::set_reminder_at_login(false), "");
      EXPECT_NE(program::decline_reminder_at_login(), "");
      EXPECT_EQ(read_file(user_entry()), before);
      EXPECT_EQ(std::filesystem::is_symlink(user_entry()), c.content == nullptr);
      EXPECT_EQ(read_file(notes), "[Desktop Entry]\nName=Notizen\n");

      EXPECT_EQ(program::set_reminder_at_login(false, true), "");
      EXPECT_EQ(read_file(notes), "[Desktop Entry]\nName=Notizen\n") << "a link's target stays";
      EXPECT_FALSE(program::reminder_at_login());
      if (system_wide) {
        EXPECT_TRUE(has_line(read_file(user_entry()), "Hidden=true"));
        EXPECT_EQ(program::user_entry_owner(), program::EntryOwner::Program);
      } else {
        EXPECT_EQ(read_file(user_entry()), "<missing>");
        EXPECT_EQ(program::user_entry_owner(), program::EntryOwner::None);
      }
    }
  }
  // Agreed to, switching on puts the program's own entry in place of the user's.
  std::filesystem::remove(user_entry());
  box_.write("config/autostart/" + entry_name, cases[0].content);
  EXPECT_EQ(program::set_reminder_at_login(true, true), "");
  EXPECT_TRUE(has_line(read_file(user_entry()), "X-Tabletten-Erinnerung=1")) << read_file(user_entry());
  EXPECT_TRUE(program::reminder_at_login());
}

// A copy of this test program, run at a path of the test's choosing, switches the reminder once
// when told to on its standard input and writes what the switch gave on its standard output,
// instead of running the tests: only a process started from a program file has that file's
// path as its own, and only a running one can see its file replaced.
constexpr char const* kRoleVariable = "TABLETTEN_AUTOSTART_TEST_ROLE";

struct CopyRole {
  CopyRole() {
    char const* const role = std::getenv(kRoleVariable);
    if (role == nullptr) return;
    std::string_view const ready = "bereit\n";
    if (::write(STDOUT_FILENO, ready.data(), ready.size()) < 0) ::_exit(1);
    char told = 0;
    while (::read(STDIN_FILENO, &told, 1) == 1 && told != '\n') {
    }
    std::string const result = std::string_view(role) == "decline" ? program::decline_reminder_at_login()
                                                                   : program::set_reminder_at_login(true);
    if (::write(STDOUT_FILENO, result.data(), result.size()) < 0) ::_exit(1);
    ::_exit(0);
  }
};
CopyRole const copy_role;

// Reads from `fd` until `enough` says so or the other end closes; a child that never ends fails
// the test instead of hanging it.
std::string read_from(int fd, std::function<bool(std::string const&)> const& enough) {
  std::string got;
  auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds{30};
  while (!enough(got)) {
    auto const left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd readable{fd, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&readable, 1, static_cast<int>(left.count())) <= 0) {
      return got + "<still open after 30 s>";
    }
    char buffer[4096];
    ssize_t const count = ::read(fd, buffer, sizeof buffer);
    if (count <= 0) break;
    got.append(buffer, static_cast<std::size_t>(count));
  }
  return got;
}

// The copy of this test program at `program`, started and waiting to be told to switch.
class RunningCopy {
 public:
  RunningCopy(std::string const& program, char const* role) {
    testing_support::Pipe input = testing_support::make_pipe();
    testing_support::Pipe output = testing_support::make_pipe();
    pid_t const pid = ::fork();
    if (pid == 0) {
      ::dup2(input.read_end.get(), STDIN_FILENO);
      ::dup2(output.write_end.get(), STDOUT_FILENO);
      ::setenv(kRoleVariable, role, 1);
      ::execl(program.c_str(), program.c_str(), nullptr);
      ::_exit(127);
    }
    child_.emplace(pid);
    to_ = std::move(input.write_end);
    from_ = std::move(output.read_end);
    output.write_end = {};
    ready_ = read_from(from_.get(), [](std::string const& got) { return got.ends_with('\n'); }) == "bereit\n";
  }

  [[nodiscard]] bool ready() const { return ready_; }

  // What the switch gave.
  std::string switch_now() {
    std::string_view const go = "\n";
    EXPECT_EQ(::write(to_.get(), go.data(), go.size()), 1);
    to_ = {};
    std::string result = read_from(from_.get(), [](std::string const& /*got*/) { return false; });
    int const status = child_->wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return result;
  }

 private:
  std::optional<ChildProcess> child_;
  storage::FileDescriptor to_;
  storage::FileDescriptor from_;
  bool ready_ = false;
};

// A copy of the test program, a hard link where the file system allows one.
void put_test_program(std::string const& path) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::string const self = program::program_file();
  if (::link(self.c_str(), path.c_str()) == 0) return;
  std::filesystem::copy_file(self, path);
}

// A path with a character that a desktop's field codes or a shell's double quotes read, or a
// line break, is refused with a reason that names it, and no entry is written; a path with only
// characters that double quotes keep is named as it is.
TEST_F(AutostartTest, a_program_path_an_entry_cannot_name_safely_is_refused) {
  struct Case {
    char const* folder;
    char const* named;  // "": accepted
  };
  Case const cases[] = {
      {"100%", "das Zeichen „%“"},          {"Sag \"Hallo\"", "das Zeichen „\"“"},
      {"a`id`b", "das Zeichen „`“"},        {"$HOME", "das Zeichen „$“"},
      {R"(b\c)", "das Zeichen „\\“"},       {"Zeile\nzwei", "einen Zeilenumbruch"},
      {"Meine Programme (1) & 'x'; #", ""},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.folder);
    std::filesystem::remove_all(box_.path("config"));
    std::string const program = box_.path(std::string("bin/") + c.folder + "/tabletten");
    put_test_program(program);
    RunningCopy copy(program, "on");
    ASSERT_TRUE(copy.ready());
    std::string const result = copy.switch_now();
    if (std::string_view(c.named).empty()) {
      EXPECT_EQ(result, "");
      std::string const text = read_file(user_entry());
      EXPECT_TRUE(has_line(text, "Exec=\"" + program + "\" --erinnern")) << text;
      EXPECT_TRUE(has_line(text, "TryExec=" + program)) << text;
      Finished const checked = run_to_end({"desktop-file-validate", user_entry()});
      EXPECT_EQ(checked.output, "");
    } else {
      EXPECT_EQ(result, "Der Pfad der Programmdatei „" + program + "“ enthält " + c.named +
                            ". Ein Autostart-Eintrag kann ihn nicht sicher nennen. Bitte Tabletten in einen Ordner "
                            "legen, dessen Pfad keines der Zeichen % \" ` $ \\ und keinen Zeilenumbruch enthält.");
      EXPECT_EQ(read_file(user_entry()), "<missing>");
    }
    std::filesystem::remove_all(box_.path("bin"));
  }
}

// The system names a program file replaced while it ran by its old path and " (deleted)": the
// entry names the file now at that path when it is this very program, and is refused otherwise.
// A file whose name truly ends so is named as it is.
TEST_F(AutostartTest, a_program_file_replaced_while_running_is_named_as_it_is_on_disk_or_refused) {
  enum class Change { Same, Other, Removed, None };
  struct Case {
    char const* name;
    char const* file;
    Change change;
    char const* role;
    char const* refusal;  // after the path; "": the entry names the file
  };
  Case const cases[] = {
      {"the same program put back", "tabletten", Change::Same, "on", ""},
      {"the same program put back, declined", "tabletten", Change::Same, "decline", ""},
      {"another program in its place", "tabletten", Change::Other, "on",
       " wurde durch eine andere ersetzt, während Tabletten lief. Bitte Tabletten neu starten."},
      {"removed", "tabletten", Change::Removed, "on",
       " wurde gelöscht, während Tabletten lief. Bitte Tabletten neu starten."},
      {"a name ending in the suffix", "tabletten (deleted)", Change::None, "on", ""},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(box_.path("config"));
    std::string const program = box_.path(std::string("bin/") + c.file);
    put_test_program(program);
    RunningCopy copy(program, c.role);
    ASSERT_TRUE(copy.ready());
    if (c.change != Change::None) std::filesystem::remove(program);
    if (c.change == Change::Same) std::filesystem::copy_file(program::program_file(), program);
    if (c.change == Change::Other) {
      box_.write(std::string("bin/") + c.file, "#!/bin/sh\nexit 0\n");
      ::chmod(program.c_str(), 0755);
    }
    std::string const result = copy.switch_now();
    std::string const text = read_file(user_entry());
    if (std::string_view(c.refusal).empty()) {
      EXPECT_EQ(result, "");
      EXPECT_TRUE(has_line(text, "Exec=\"" + program + "\" --erinnern")) << text;
      EXPECT_TRUE(has_line(text, "TryExec=" + program)) << text;
      Finished const checked = run_to_end({"desktop-file-validate", user_entry()});
      EXPECT_EQ(checked.output, "");
    } else {
      EXPECT_EQ(result, "Die Programmdatei „" + program + "“" + c.refusal);
      EXPECT_EQ(text, "<missing>");
    }
    std::filesystem::remove_all(box_.path("bin"));
  }
}

// An entry GLib does not read as one it can start (here: its program file is not executable)
// is removed again, and the reason says so.
TEST_F(AutostartTest, an_entry_glib_refuses_is_removed_with_the_reason) {
  std::string const program = box_.path("bin/tabletten");
  std::filesystem::create_directories(box_.path("bin"));
  std::filesystem::copy_file(program::program_file(), program);
  RunningCopy copy(program, "on");
  ASSERT_TRUE(copy.ready());
  ASSERT_EQ(::chmod(program.c_str(), 0644), 0);
  EXPECT_EQ(copy.switch_now(), "GLib kann den geschriebenen Autostart-Eintrag „" + user_entry() +
                                   "“ nicht lesen; er ist wieder entfernt.");
  EXPECT_EQ(read_file(user_entry()), "<missing>");
  EXPECT_EQ(program::user_entry_owner(), program::EntryOwner::None);
}

}  // namespace
