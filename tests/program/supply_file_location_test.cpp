#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "program/SupplyFileLocation.h"
#include "support/RunInChild.h"
#include "support/Sandbox.h"

namespace {

using program::SupplyFilePlace;
using testing_support::ChildUser;
using testing_support::run_in_child;
using testing_support::Sandbox;

enum class Folder { Writable, ReadOnly };
enum class BesideFile { None, Readable, Unreadable };
// XDG_DATA_HOME as the process finds it; HOME always names a folder in the sandbox.
enum class XdgDataHome { Absolute, Unset, Empty, Relative };
// Where the file is expected: beside the program, in $XDG_DATA_HOME/tabletten or in
// $HOME/.local/share/tabletten.
enum class Expected { Beside, XdgFolder, HomeFolder };

struct LocationCase {
  char const* name;
  SupplyFilePlace place;
  Folder folder;
  BesideFile file;
  XdgDataHome xdg;
  ChildUser user;
  bool as_root;  // only root may write into a folder without write bits
  Expected expected;
};

std::ostream& operator<<(std::ostream& out, LocationCase const& c) { return out << c.name; }

constexpr auto kBeside = SupplyFilePlace::BesideProgram;
constexpr auto kDataHome = SupplyFilePlace::DataHome;
constexpr auto kOrdinary = ChildUser::Ordinary;

class SupplyFileLocationTest : public testing::TestWithParam<LocationCase> {};

// The program's folder is real, with real permissions, and looked at by a real ordinary user;
// the data folders are never made, since finding the file must leave no trace.
TEST_P(SupplyFileLocationTest, follows_the_build_the_program_folder_and_the_data_home) {
  LocationCase const& c = GetParam();
  if (c.as_root && ::geteuid() != 0) GTEST_SKIP() << "only root writes into a folder without write bits";

  Sandbox box;
  std::string const program = box.path("programm/");
  ASSERT_EQ(::mkdir(program.c_str(), 0777), 0);
  ::chmod(program.c_str(), 0777);  // whatever the umask
  if (c.file != BesideFile::None) {
    box.write("programm/Tabletten.ini", "LetztesDatum=01.12.2026\n");
    ::chmod(box.path("programm/Tabletten.ini").c_str(), c.file == BesideFile::Readable ? 0644 : 0);
  }
  if (c.folder == Folder::ReadOnly) ::chmod(program.c_str(), 0555);

  std::string const xdg_folder = box.path("xdg");
  std::string const home_folder = box.path("home");
  std::optional<std::string_view> xdg;
  switch (c.xdg) {
    case XdgDataHome::Absolute: xdg = xdg_folder; break;
    case XdgDataHome::Unset: break;
    case XdgDataHome::Empty: xdg = ""; break;
    case XdgDataHome::Relative: xdg = "xdg"; break;
  }
  std::string const expected_path = [&] {
    switch (c.expected) {
      case Expected::Beside: return program + "Tabletten.ini";
      case Expected::XdgFolder: return xdg_folder + "/tabletten/Tabletten.ini";
      case Expected::HomeFolder: break;
    }
    return home_folder + "/.local/share/tabletten/Tabletten.ini";
  }();

  std::string const found = run_in_child(
      [&] {
        program::SupplyFileLocation const location =
            program::locate_supply_file(c.place, program, xdg, std::string_view(home_folder));
        return location.path + (location.in_data_home ? " (data home)" : "");
      },
      c.user);
  EXPECT_EQ(found, expected_path + (c.expected == Expected::Beside ? "" : " (data home)"));
  EXPECT_FALSE(box.exists("xdg"));
  EXPECT_FALSE(box.exists("home"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SupplyFileLocationTest,
    testing::Values(LocationCase{"beside_build_writable_folder", kBeside, Folder::Writable, BesideFile::None,
                                 XdgDataHome::Absolute, kOrdinary, false, Expected::Beside},
                    LocationCase{"beside_build_writable_folder_with_file", kBeside, Folder::Writable,
                                 BesideFile::Readable, XdgDataHome::Absolute, kOrdinary, false, Expected::Beside},
                    LocationCase{"beside_build_read_only_folder_without_file", kBeside, Folder::ReadOnly,
                                 BesideFile::None, XdgDataHome::Absolute, kOrdinary, false, Expected::XdgFolder},
                    LocationCase{"beside_build_read_only_folder_with_readable_file", kBeside, Folder::ReadOnly,
                                 BesideFile::Readable, XdgDataHome::Absolute, kOrdinary, false, Expected::Beside},
                    LocationCase{"beside_build_read_only_folder_with_unreadable_file", kBeside, Folder::ReadOnly,
                                 BesideFile::Unreadable, XdgDataHome::Absolute, kOrdinary, false, Expected::XdgFolder},
                    LocationCase{"beside_build_read_only_folder_xdg_unset", kBeside, Folder::ReadOnly, BesideFile::None,
                                 XdgDataHome::Unset, kOrdinary, false, Expected::HomeFolder},
                    LocationCase{"beside_build_read_only_folder_xdg_relative", kBeside, Folder::ReadOnly,
                                 BesideFile::None, XdgDataHome::Relative, kOrdinary, false, Expected::HomeFolder},
                    LocationCase{"data_home_build_with_file_beside", kDataHome, Folder::Writable, BesideFile::Readable,
                                 XdgDataHome::Absolute, kOrdinary, false, Expected::XdgFolder},
                    LocationCase{"data_home_build_xdg_unset", kDataHome, Folder::Writable, BesideFile::None,
                                 XdgDataHome::Unset, kOrdinary, false, Expected::HomeFolder},
                    LocationCase{"data_home_build_xdg_empty", kDataHome, Folder::Writable, BesideFile::None,
                                 XdgDataHome::Empty, kOrdinary, false, Expected::HomeFolder},
                    LocationCase{"data_home_build_xdg_relative", kDataHome, Folder::Writable, BesideFile::None,
                                 XdgDataHome::Relative, kOrdinary, false, Expected::HomeFolder},
                    LocationCase{"root_beside_build_read_only_folder", kBeside, Folder::ReadOnly, BesideFile::None,
                                 XdgDataHome::Absolute, ChildUser::Same, true, Expected::Beside},
                    LocationCase{"root_data_home_build_read_only_folder_with_file", kDataHome, Folder::ReadOnly,
                                 BesideFile::Readable, XdgDataHome::Absolute, ChildUser::Same, true,
                                 Expected::XdgFolder}),
    [](testing::TestParamInfo<LocationCase> const& variant) { return std::string(variant.param.name); });

}  // namespace
