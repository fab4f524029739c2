#include "program/WindowSelection.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <ostream>
#include <string>

#include "support/ChildProcess.h"
#include "support/RunInChild.h"
#include "support/Sandbox.h"

namespace {

using program::OwnerClaim;
using program::ProcessIdentity;
using program::ThisProcess;
using testing_support::Sandbox;

// Two ways of naming a supply file, relative to a sandbox that holds a folder "a" with
// Tabletten.ini, an empty folder "b" and a link "link" to "a".
struct NamingCase {
  char const* name;
  char const* file_1;
  char const* file_2;
  bool same_window;
};

std::ostream& operator<<(std::ostream& out, NamingCase const& c) { return out << c.name; }

class WindowSelectionNameTest : public testing::TestWithParam<NamingCase> {
 protected:
  WindowSelectionNameTest() {
    EXPECT_EQ(mkdir(sandbox_.path("a").c_str(), 0700), 0);
    EXPECT_EQ(mkdir(sandbox_.path("b").c_str(), 0700), 0);
    EXPECT_EQ(symlink(sandbox_.path("a").c_str(), sandbox_.path("link").c_str()), 0);
    sandbox_.write("a/Tabletten.ini", "[Tabletten]\n");
  }
  std::string name(char const* file) const { return program::window_selection_name(sandbox_.path(file)); }

  Sandbox sandbox_;
};

TEST_P(WindowSelectionNameTest, one_supply_file_has_one_selection) {
  NamingCase const& c = GetParam();
  std::string const first = name(c.file_1);
  std::string const second = name(c.file_2);
  if (c.same_window) {
    EXPECT_EQ(first, second);
  } else {
    EXPECT_NE(first, second);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Namings, WindowSelectionNameTest,
    testing::Values(NamingCase{"the_same_path", "a/Tabletten.ini", "a/Tabletten.ini", true},
                    NamingCase{"through_a_linked_folder", "a/Tabletten.ini", "link/Tabletten.ini", true},
                    NamingCase{"with_dot_segments", "a/Tabletten.ini", "b/../a/./Tabletten.ini", true},
                    NamingCase{"a_missing_file_through_a_linked_folder", "a/Neu.ini", "link/Neu.ini", true},
                    NamingCase{"another_folder", "a/Tabletten.ini", "b/Tabletten.ini", false},
                    NamingCase{"another_file_in_the_folder", "a/Tabletten.ini", "a/Tabletten.ini~", false}),
    [](testing::TestParamInfo<NamingCase> const& naming) { return naming.param.name; });

// An atom's name is the program's and printable, however odd the path.
TEST(WindowSelectionName, is_a_printable_name_of_the_program_for_any_bytes) {
  std::string every_byte;
  for (int byte = 1; byte < 256; ++byte) every_byte += static_cast<char>(byte);
  std::string const paths[] = {"/",
                               "",
                               "Tabletten.ini",
                               "/tmp/\xff\xfe/Tabletten.ini",
                               "/a b/.-_:;/\n\t/x",
                               "/" + every_byte,
                               "/" + std::string(4096, 'x') + "/Tabletten.ini"};
  for (std::string const& path : paths) {
    std::string const selection = program::window_selection_name(path);
    SCOPED_TRACE(selection);
    std::string const root = program::window_selection_name("/");
    EXPECT_TRUE(selection.starts_with(root.substr(0, root.rfind('.') + 1)));
    EXPECT_NE(selection.find("Tabletten"), std::string::npos);
    EXPECT_LE(selection.size(), 128U);
    for (char const c : selection) EXPECT_TRUE(c > ' ' && c < 127) << static_cast<int>(c);
  }
  EXPECT_NE(program::window_selection_name("/" + every_byte), program::window_selection_name("/" + every_byte + "x"));
  EXPECT_NE(program::raise_message_name(), program::window_selection_name("/"));
}

struct BeliefCase {
  char const* name;
  OwnerClaim claim;
  std::optional<ProcessIdentity> claimed_process;
  bool believed;
};

std::ostream& operator<<(std::ostream& out, BeliefCase const& c) { return out << c.name; }

ThisProcess const self_of_test{
    .pid = 4000, .host = "rechner", .identity = {.program_file = "/usr/bin/tabletten", .user = 1000}};
ProcessIdentity const same_program{.program_file = "/usr/bin/tabletten", .user = 1000};

class OwnerBeliefTest : public testing::TestWithParam<BeliefCase> {};

TEST_P(OwnerBeliefTest, only_this_program_run_by_this_user_on_this_host_is_believed) {
  BeliefCase const& c = GetParam();
  EXPECT_EQ(program::owner_believed(c.claim, c.claimed_process, self_of_test), c.believed);
}

INSTANTIATE_TEST_SUITE_P(
    Claims, OwnerBeliefTest,
    testing::Values(
        BeliefCase{"this_program_of_this_user", {.pid = 4100, .host = "rechner"}, same_program, true},
        BeliefCase{"another_program", {.pid = 4100, .host = "rechner"}, {{"/usr/bin/python3", 1000}}, false},
        BeliefCase{"a_copy_of_the_program_elsewhere",
                   {.pid = 4100, .host = "rechner"},
                   {{"/home/anna/tabletten/tabletten", 1000}},
                   false},
        BeliefCase{"a_program_file_replaced_since",
                   {.pid = 4100, .host = "rechner"},
                   {{"/usr/bin/tabletten (deleted)", 1000}},
                   false},
        BeliefCase{"another_user", {.pid = 4100, .host = "rechner"}, {{"/usr/bin/tabletten", 1001}}, false},
        BeliefCase{"another_host", {.pid = 4100, .host = "anderer"}, same_program, false},
        BeliefCase{"no_host", {.pid = 4100, .host = ""}, same_program, false},
        BeliefCase{"no_process_id", {.pid = 0, .host = "rechner"}, same_program, false},
        BeliefCase{"a_negative_process_id", {.pid = -4100, .host = "rechner"}, same_program, false},
        BeliefCase{"this_very_process", {.pid = 4000, .host = "rechner"}, same_program, false},
        BeliefCase{"a_process_the_system_tells_nothing_of", {.pid = 4100, .host = "rechner"}, std::nullopt, false}),
    [](testing::TestParamInfo<BeliefCase> const& belief) { return belief.param.name; });

TEST(OwnerBelief, a_process_whose_program_file_is_unknown_believes_nobody) {
  ThisProcess self = self_of_test;
  self.identity.program_file.clear();
  EXPECT_FALSE(program::owner_believed({.pid = 4100, .host = "rechner"}, ProcessIdentity{"", 1000}, self));
}

// A child of this test, running as `user`: /proc tells of it as of any process. Returns once the
// child runs as that user.
pid_t started_as(uid_t user) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  pid_t const child = fork();
  if (child == 0) {
    close(ready[0]);
    if (setuid(user) != 0) _exit(126);
    char const done = 1;
    if (write(ready[1], &done, 1) != 1) _exit(126);
    pause();
    _exit(0);
  }
  close(ready[1]);
  char done = 0;
  EXPECT_EQ(read(ready[0], &done, 1), 1);
  close(ready[0]);
  return child;
}

// A child running /bin/sleep; returns once the child runs it, as the pipe closes on exec.
pid_t started_sleep() {
  int running[2];
  if (pipe2(running, O_CLOEXEC) != 0) return -1;
  pid_t const child = fork();
  if (child == 0) {
    execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(running[1]);
  char unused = 0;
  EXPECT_EQ(read(running[0], &unused, 1), 0);
  close(running[0]);
  return child;
}

// The system's account of real processes: this one, another program, and one that has ended.
TEST(ProcessIdentity, tells_the_program_file_and_user_of_a_running_process) {
  ThisProcess const self = program::this_process();
  EXPECT_EQ(self.pid, getpid());
  EXPECT_FALSE(self.host.empty());
  char own_file[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", own_file, sizeof own_file - 1), 0);
  EXPECT_EQ(self.identity, (ProcessIdentity{own_file, getuid()}));
  EXPECT_EQ(program::process_identity(getpid()), self.identity);

  testing_support::ChildProcess const sleeper(started_sleep());
  std::optional<ProcessIdentity> const other = program::process_identity(sleeper.pid());
  ASSERT_TRUE(other.has_value());
  EXPECT_EQ(other->user, getuid());
  EXPECT_NE(other->program_file.find("sleep"), std::string::npos) << other->program_file;
  EXPECT_FALSE(program::owner_believed({.pid = sleeper.pid(), .host = self.host}, other, self));

  // The same program file, run by another user.
  if (geteuid() == 0) {
    testing_support::ChildProcess const stranger(started_as(testing_support::kOrdinaryUserId));
    std::optional<ProcessIdentity> const theirs = program::process_identity(stranger.pid());
    ASSERT_TRUE(theirs.has_value());
    EXPECT_EQ(theirs->program_file, self.identity.program_file);
    EXPECT_EQ(theirs->user, testing_support::kOrdinaryUserId);
    EXPECT_FALSE(program::owner_believed({.pid = stranger.pid(), .host = self.host}, theirs, self));
  }

  EXPECT_EQ(program::process_identity(0), std::nullopt);
  EXPECT_EQ(program::process_identity(-1), std::nullopt);
  EXPECT_EQ(program::process_identity(999999999), std::nullopt);
}

}  // namespace
