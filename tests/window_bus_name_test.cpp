#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ostream>
#include <string>

#include "program/WindowBusName.h"
#include "support/Sandbox.h"

namespace {

using testing_support::Sandbox;

// Two ways of naming a supply file on a display, relative to a sandbox that holds a folder
// "a" with Tabletten.ini, an empty folder "b" and a link "link" to "a".
struct NamingCase {
  char const* name;
  char const* display_1;
  char const* file_1;
  char const* display_2;
  char const* file_2;
  bool same_window;
};

std::ostream& operator<<(std::ostream& out, NamingCase const& c) { return out << c.name; }

class WindowBusNameTest : public testing::TestWithParam<NamingCase> {
 protected:
  WindowBusNameTest() {
    EXPECT_EQ(mkdir(sandbox_.path("a").c_str(), 0700), 0);
    EXPECT_EQ(mkdir(sandbox_.path("b").c_str(), 0700), 0);
    EXPECT_EQ(symlink(sandbox_.path("a").c_str(), sandbox_.path("link").c_str()), 0);
    sandbox_.write("a/Tabletten.ini", "[Tabletten]\n");
  }
  std::string name(char const* display, char const* file) const {
    return program::window_bus_name(display, sandbox_.path(file));
  }

  Sandbox sandbox_;
};

TEST_P(WindowBusNameTest, one_supply_file_on_one_display_has_one_name) {
  NamingCase const& c = GetParam();
  std::string const first = name(c.display_1, c.file_1);
  std::string const second = name(c.display_2, c.file_2);
  if (c.same_window) {
    EXPECT_EQ(first, second);
  } else {
    EXPECT_NE(first, second);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Namings, WindowBusNameTest,
    testing::Values(
        NamingCase{"the_same_path", ":1", "a/Tabletten.ini", ":1", "a/Tabletten.ini", true},
        NamingCase{"through_a_linked_folder", ":1", "a/Tabletten.ini", ":1", "link/Tabletten.ini", true},
        NamingCase{"with_dot_segments", ":1", "a/Tabletten.ini", ":1", "b/../a/./Tabletten.ini", true},
        NamingCase{"a_missing_file_through_a_linked_folder", ":1", "a/Neu.ini", ":1", "link/Neu.ini", true},
        NamingCase{"a_screen_of_the_same_display", ":1", "a/Tabletten.ini", ":1.0", "a/Tabletten.ini", true},
        NamingCase{"another_folder", ":1", "a/Tabletten.ini", ":1", "b/Tabletten.ini", false},
        NamingCase{"another_file_in_the_folder", ":1", "a/Tabletten.ini", ":1", "a/Tabletten.ini~", false},
        NamingCase{"another_display", ":1", "a/Tabletten.ini", ":2", "a/Tabletten.ini", false},
        NamingCase{"another_host", ":1", "a/Tabletten.ini", "host:1", "a/Tabletten.ini", false},
        // The display and the path are two things: a digit cannot move from one to the other.
        NamingCase{"a_digit_moved_from_display_to_path", ":1", "0a/Tabletten.ini", ":10", "a/Tabletten.ini", false}),
    [](testing::TestParamInfo<NamingCase> const& naming) { return naming.param.name; });

TEST(WindowBusName, is_a_well_known_bus_name_for_any_bytes) {
  std::string every_byte;
  for (int byte = 1; byte < 256; ++byte) every_byte += static_cast<char>(byte);
  std::string const paths[] = {"/",
                               "",
                               "Tabletten.ini",
                               "/tmp/\xff\xfe/Tabletten.ini",
                               "/a b/.-_:;/\n\t/x",
                               "/" + every_byte,
                               "/" + std::string(4096, 'x') + "/Tabletten.ini"};
  std::string const displays[] = {":0", "", every_byte, "\xc3\xa4:0.1"};
  for (std::string const& display : displays) {
    for (std::string const& path : paths) {
      std::string const bus_name = program::window_bus_name(display, path);
      SCOPED_TRACE(bus_name);
      EXPECT_TRUE(g_dbus_is_name(bus_name.c_str()));
      EXPECT_FALSE(g_dbus_is_unique_name(bus_name.c_str()));
    }
  }
}

}  // namespace
