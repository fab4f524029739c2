#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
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

  std::string user_entry() const { return box_.path("config/autostart/" + entry_name); }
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

}  // namespace
