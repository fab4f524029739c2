// A new name in a folder lasts through a power loss only once the folder is synced: every write
// that puts a file at a name syncs the folder after it, through the replaceable operations.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "SupplyFileSamples.h"
#include "storage/FileOperations.h"
#include "storage/History.h"
#include "storage/SupplyFile.h"
#include "support/Sandbox.h"

namespace {

using namespace storage;
using storage_samples::two_rows;
using testing_support::Sandbox;

// What the operations were asked to do, in order, in words.
std::vector<std::string> seen;
ino_t sandbox_folder = 0;

std::string name_of(int fd) {
  std::string target(4096, '\0');
  ssize_t const length = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target.data(), target.size());
  if (length <= 0) return "?";
  target.resize(static_cast<std::size_t>(length));
  std::string name = target.substr(target.rfind('/') + 1);
  // A temporary file's random end tells nothing.
  if (std::size_t const random = name.find(".tmp-"); random != std::string::npos) name.resize(random + 5);
  return name;
}

int recorded_fsync(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    seen.emplace_back(status.st_ino == sandbox_folder ? "sync folder" : "sync another folder");
  } else {
    seen.push_back("sync " + name_of(fd));
  }
  return ::fsync(fd);
}

int recorded_rename(char const* from, char const* to) {
  std::string const name(to);
  seen.push_back("rename to " + name.substr(name.rfind('/') + 1));
  return ::rename(from, to);
}

TEST(FolderSync, FollowsEveryNewNameInTheFolder) {
  struct Case {
    char const* what;
    std::function<void(Sandbox const&)> prepare;
    std::function<void(Sandbox const&)> write;
    std::vector<std::string> first_seen;  // what the operations see first, in order
  };
  std::vector<Case> const cases{
      {"a save replacing the supply file",
       [](Sandbox const& box) { box.write("Tabletten.ini", "Vorrat1=1\n"); },
       [](Sandbox const& box) {
         EXPECT_TRUE(SaveSupplyFile(box.path("Tabletten.ini"), "01.02.2027", two_rows(), std::nullopt).ok());
       },
       {"sync .Tabletten.ini.tmp-", "rename to Tabletten.ini", "sync folder"}},
      {"a save creating the supply file",
       [](Sandbox const&) {},
       [](Sandbox const& box) {
         EXPECT_TRUE(SaveSupplyFile(box.path("Tabletten.ini"), "01.02.2027", two_rows(), std::nullopt).ok());
       },
       {"sync .Tabletten.ini.tmp-", "sync folder"}},
      {"damage set aside in a new side file",
       [](Sandbox const& box) {
         HistoryRecord record;
         record.when = "01.02.2027 10:00:00";
         ASSERT_EQ(append_history(box.path(kHistoryFileName), record), "");
         box.write(kHistoryFileName, box.read(kHistoryFileName) + "Müll\n");
       },
       [](Sandbox const& box) {
         HistoryRecord record;
         record.when = "01.02.2027 11:00:00";
         EXPECT_EQ(append_history(box.path(kHistoryFileName), record), "");
         EXPECT_TRUE(box.exists(kHistorySetAsideFileName));
       },
       {"sync Tabletten-Verlauf-defekt.txt", "sync folder"}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    c.prepare(box);
    if (HasFatalFailure()) return;
    struct stat folder {};
    ASSERT_EQ(::stat(box.dir().c_str(), &folder), 0);
    sandbox_folder = folder.st_ino;
    seen.clear();
    {
      FileOperations recording = file_operations();
      recording.fsync = recorded_fsync;
      recording.rename = recorded_rename;
      ReplacedFileOperations const replaced(recording);
      c.write(box);
    }
    ASSERT_GE(seen.size(), c.first_seen.size());
    EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + static_cast<std::ptrdiff_t>(c.first_seen.size())),
              c.first_seen);
  }
}

}  // namespace
