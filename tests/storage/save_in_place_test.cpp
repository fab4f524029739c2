// A save written into the file itself when its write or sync fails or the disk is full.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "SupplyFileSamples.h"
#include "storage/FileOperations.h"
#include "storage/SupplyFile.h"
#include "storage/SupplyFileFormat.h"
#include "storage/SupplyKeys.h"
#include "storage/TextDecoding.h"
#include "support/FileBytes.h"
#include "support/OutcomeDescriptions.h"
#include "support/Sandbox.h"
#include "support/SmallFileSystem.h"

namespace {

using namespace storage;
using storage_samples::kTwoRowsFile;
using storage_samples::two_rows;
using testing_support::describe;
using testing_support::Sandbox;

// Writes the first bytes of the first write (the date's day among them), fails the second as a failing device would,
// and lets every later one through: a save's write fails half-way, its repair does not.
int writes_seen = 0;
ssize_t write_failing_half_way(int fd, void const* bytes, size_t count) {
  ++writes_seen;
  if (writes_seen == 1) return ::write(fd, bytes, std::min<size_t>(count, 16));
  if (writes_seen == 2) {
    errno = EIO;
    return -1;
  }
  return ::write(fd, bytes, count);
}

int sync_failing(int /*fd*/) {
  errno = EIO;
  return -1;
}

// A file with a second name is written in place, since a new file would split the two. When
// the write or the sync of the new content fails, the old bytes are put back, whether the new
// content is shorter or longer than the old, and both names keep showing them.
TEST(SaveSupplyFile, in_place_puts_back_the_old_bytes_when_the_write_or_the_sync_fails) {
  std::string const short_file = "LetztesDatum=01.03.2026\n";
  std::string const long_file = std::string(kTwoRowsFile) + "Medikament10=Zehn\nEinnahme10=1 tgl.\nVorrat10=100\n";
  struct Case {
    char const* what;
    FileOperations fault;
    std::string old_content;
    SavedValues values;
  };
  FileOperations const system = file_operations();
  std::vector<Case> const cases = {
      {"the write fails, the new content longer",
       {write_failing_half_way, system.fsync, system.rename},
       short_file,
       two_rows()},
      {"the write fails, the new content shorter",
       {write_failing_half_way, system.fsync, system.rename},
       long_file,
       SavedValues{}},
      {"the sync fails, the new content longer", {system.write, sync_failing, system.rename}, short_file, two_rows()},
      {"the sync fails, the new content shorter",
       {system.write, sync_failing, system.rename},
       long_file,
       SavedValues{}},
  };
  for (auto const& [what, fault, old_content, values] : cases) {
    SCOPED_TRACE(what);
    Sandbox box;
    box.write("Tabletten.ini", old_content);
    ASSERT_EQ(::link(box.path("Tabletten.ini").c_str(), box.path("zweiter Name").c_str()), 0);
    std::string const path = box.path("Tabletten.ini");
    writes_seen = 0;
    {
      ReplacedFileOperations const failing(fault);
      EXPECT_EQ(describe(SaveSupplyFile(path, "06.03.2026", values, std::nullopt)),
                "Failed: " + path + ": Eingabe-/Ausgabefehler");
    }
    EXPECT_EQ(box.read("Tabletten.ini"), old_content);
    EXPECT_EQ(box.read("zweiter Name"), old_content);
    EXPECT_EQ(box.listing(), "Tabletten.ini zweiter Name ");

    // Without the fault, the same save goes through in place: the names stay one file.
    ASSERT_TRUE(SaveSupplyFile(path, "06.03.2026", values, std::nullopt).ok());
    std::optional<std::string> const written = supply_file_text("06.03.2026", values);
    EXPECT_EQ(box.read("Tabletten.ini"), written);
    EXPECT_EQ(box.read("zweiter Name"), written);
  }
}

// On a full disk, a save in place whose new content needs more room than the file has fails
// before a byte of the file changes: nothing is written to it, not even to put back old bytes.
TEST(SaveSupplyFile, in_place_on_a_full_disk_fails_before_a_byte_changes) {
  // A page (4 KiB) holds the old file; the new content needs a second one.
  testing_support::SmallFileSystem disk(std::size_t{16} * 1024);
  if (!disk.mounted()) GTEST_SKIP() << "no file system of our own can be mounted here: run as root";
  std::string const path = disk.dir() + "Tabletten.ini";
  std::string const old_content = "LetztesDatum=01.03.2026\n";
  {
    std::ofstream out(path, std::ios::binary);
    out << old_content;
  }
  ASSERT_EQ(::link(path.c_str(), (disk.dir() + "zweiter Name").c_str()), 0);
  timespec const long_ago[2] = {{946684800, 0}, {946684800, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), long_ago, 0), 0);
  disk.fill();

  SavedValues values = two_rows();
  values.at(1, RowField::Medikament) = std::string(5000, 'x');
  EXPECT_EQ(describe(SaveSupplyFile(path, "05.03.2026", values, std::nullopt)),
            "Failed: " + path + ": Auf dem Gerät ist kein Speicherplatz mehr verfügbar");
  EXPECT_EQ(testing_support::read_file(path), old_content);
  struct stat status {};
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mtim.tv_sec, long_ago[1].tv_sec) << "the file was written to";
  EXPECT_EQ(status.st_nlink, 2U);
}

}  // namespace
