// Where a save's folder is missing or closed to the user: the folder a failed save names, and the
// data folder a first save makes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <string_view>

#include "storage/SupplyFolder.h"
#include "support/RunInChild.h"
#include "support/Sandbox.h"

namespace {

using testing_support::ChildUser;
using testing_support::run_in_child;
using testing_support::Sandbox;

// The folder a failed save names: the file's own, or where that is missing the nearest one
// above it that exists, and only when the user may not write it.
TEST(UnwritableFolder, is_the_nearest_existing_folder_the_user_may_not_write) {
  Sandbox box;
  ASSERT_EQ(::mkdir(box.path("offen").c_str(), 0777), 0);
  ASSERT_EQ(::mkdir(box.path("zu").c_str(), 0555), 0);
  ::chmod(box.path("offen").c_str(), 0777);
  struct Case {
    std::string file;
    std::string expected;
  };
  Case const cases[] = {
      {box.path("offen/Tabletten.ini"), "<writable>"},
      {box.path("offen/fehlt/auch/Tabletten.ini"), "<writable>"},
      {box.path("zu/Tabletten.ini"), box.path("zu")},
      {box.path("zu/fehlt/auch/Tabletten.ini"), box.path("zu")},
  };
  for (Case const& c : cases) {
    std::string const found =
        run_in_child([&c] { return storage::unwritable_folder(c.file).value_or("<writable>"); }, ChildUser::Ordinary);
    EXPECT_EQ(found, c.expected) << c.file;
  }
}

// The data folder is made with its missing parents for the user alone, whatever the umask takes;
// a folder already there keeps its mode.
TEST(MakePrivateFolder, makes_missing_folders_with_mode_0700_and_leaves_existing_ones) {
  Sandbox box;
  ASSERT_EQ(::mkdir(box.path("da").c_str(), 0755), 0);
  ::chmod(box.path("da").c_str(), 0751);
  mode_t const mask = ::umask(0277);
  std::string const made = storage::make_private_folder(box.path("da/neu/tabletten/"));
  std::string const again = storage::make_private_folder(box.path("da/neu/tabletten/"));
  ::umask(mask);
  EXPECT_EQ(made, "");
  EXPECT_EQ(again, "");
  auto const mode_of = [&box](std::string_view name) {
    struct stat status {};
    return ::stat(box.path(name).c_str(), &status) == 0 ? status.st_mode & 07777 : 01;
  };
  EXPECT_EQ(mode_of("da"), 0751U);
  EXPECT_EQ(mode_of("da/neu"), 0700U);
  EXPECT_EQ(mode_of("da/neu/tabletten"), 0700U);

  ::chmod(box.path("da").c_str(), 0555);
  std::string const refused = run_in_child(
      [&box] { return storage::make_private_folder(box.path("da/anders/tabletten/")); }, ChildUser::Ordinary);
  EXPECT_EQ(refused, box.path("da/anders") + ": Keine Berechtigung");
}

}  // namespace
