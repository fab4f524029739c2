// Saving the supply file: what is written, and what the file and its folder keep.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "SupplyFileSamples.h"
#include "storage/SupplyFile.h"
#include "storage/SupplyFileFormat.h"
#include "storage/SupplyKeys.h"
#include "storage/TextDecoding.h"
#include "support/LockHolder.h"
#include "support/Sandbox.h"

namespace {

using namespace storage;
using storage_samples::kTwoRowsFile;
using storage_samples::two_rows;
using testing_support::LockHolder;
using testing_support::Sandbox;

TEST(SaveSupplyFile, writes_date_and_named_rows_in_file_order) {
  Sandbox box;
  SavedValues values = two_rows();
  values.at(2, RowField::Einnahme) = "1 tgl.";  // no name: left out
  values.at(2, RowField::Vorrat) = "9";
  values.LetztesDatum() = "01.01.2000";  // the save date given is written, not this one
  SaveResult const saved = SaveSupplyFile(box.path("Tabletten.ini"), "05.03.2026", values, FileSnapshot{});
  ASSERT_TRUE(saved.ok()) << saved.error;
  EXPECT_EQ(box.read("Tabletten.ini"), kTwoRowsFile);
  EXPECT_EQ(saved.written, FileSnapshot::of_contents(kTwoRowsFile));
  EXPECT_EQ(supply_file_text("05.03.2026", values), kTwoRowsFile);
  EXPECT_EQ(values.LetztesDatum(), "01.01.2000");
  EXPECT_EQ(box.listing(), "Tabletten.ini ");

  SavedValues reread;
  ASSERT_EQ(LoadSupplyFile(box.path("Tabletten.ini"), reread).file.kind, FileState::Kind::Read);
  values.LetztesDatum() = "05.03.2026";
  values.at(2, RowField::Einnahme).clear();
  values.at(2, RowField::Vorrat).clear();
  EXPECT_EQ(reread, values);
}

// Values are written byte for byte, a blank name, an empty dose and bytes outside UTF-8 among
// them; without a named row only the date is written, and nothing of what the file held.
TEST(SaveSupplyFile, writes_values_as_they_are_and_nothing_the_file_held) {
  SavedValues as_typed;
  as_typed.at(1, RowField::Medikament) = " ";
  as_typed.at(1, RowField::Vorrat) = "007";
  as_typed.at(1, RowField::Vorlauf) = "0";
  as_typed.at(2, RowField::Medikament) = "M\xFCller=";
  as_typed.at(2, RowField::Einnahme) = "2 tgl.";
  as_typed.at(2, RowField::Vorrat) = "+7 ";
  // A lead time that is none is written as the default, which a reading takes it for.
  as_typed.at(2, RowField::Vorlauf) = "366";
  as_typed.at(3, RowField::Vorlauf) = "14";  // no name: left out
  struct Case {
    char const* what;
    std::optional<std::string> before;  // the file before the save; nothing: none
    SavedValues values;
    std::string written;
  };
  std::vector<Case> const cases = {
      {"blank names, empty doses and bytes as they are", std::nullopt, as_typed,
       "LetztesDatum=01.01.2026\nMedikament1= \nEinnahme1=\nVorrat1=007\nVorlauf1=0\n"
       "Medikament2=M\xFCller=\nEinnahme2=2 tgl.\nVorrat2=+7 \nVorlauf2=7\n"},
      {"only the date when no row has a name", "Unbekannt=1\nMedikament1=alt\n", SavedValues{},
       "LetztesDatum=01.01.2026\n"},
  };
  for (auto const& [what, before, values, written] : cases) {
    SCOPED_TRACE(what);
    Sandbox box;
    if (before) box.write("Tabletten.ini", *before);
    SaveResult const saved = SaveSupplyFile(box.path("Tabletten.ini"), "01.01.2026", values, std::nullopt);
    ASSERT_TRUE(saved.ok()) << saved.error;
    EXPECT_EQ(box.read("Tabletten.ini"), written);
    EXPECT_EQ(saved.written, FileSnapshot::of_contents(written));
    EXPECT_EQ(supply_file_text("01.01.2026", values), written);
    EXPECT_EQ(box.listing(), "Tabletten.ini ");
  }
}

TEST(SaveSupplyFile, keeps_permissions_of_the_file_it_replaces_and_umask_for_a_new_one) {
  Sandbox box;
  mode_t const old_mask = ::umask(027);
  ASSERT_TRUE(SaveSupplyFile(box.path("new.ini"), "01.01.2026", two_rows(), std::nullopt).ok());
  ::umask(old_mask);
  struct stat status {};
  ASSERT_EQ(::stat(box.path("new.ini").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640U);

  box.write("Tabletten.ini", "alt");
  ::chmod(box.path("Tabletten.ini").c_str(), 0604);
  ASSERT_TRUE(SaveSupplyFile(box.path("Tabletten.ini"), "01.01.2026", two_rows(), std::nullopt).ok());
  ASSERT_EQ(::stat(box.path("Tabletten.ini").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0604U);
}

TEST(SaveSupplyFile, a_symbolic_link_stays_and_its_target_is_replaced) {
  Sandbox box;
  ASSERT_EQ(::mkdir(box.path("data").c_str(), 0755), 0);
  box.write("data/real.ini", "alt");
  ASSERT_EQ(::symlink("data/real.ini", box.path("Tabletten.ini").c_str()), 0);
  ASSERT_TRUE(SaveSupplyFile(box.path("Tabletten.ini"), "05.03.2026", two_rows(), std::nullopt).ok());
  struct stat status {};
  ASSERT_EQ(::lstat(box.path("Tabletten.ini").c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
  EXPECT_EQ(box.read("data/real.ini"), kTwoRowsFile);
  EXPECT_EQ(box.listing(), "Tabletten.ini data ");
}

// Links planted at names of the temporary file's pattern, the template's own name among them.
TEST(SaveSupplyFile, never_writes_through_a_planted_temporary_link_and_clears_leftovers) {
  Sandbox box;
  box.write("victim", "unberührt");
  ASSERT_EQ(::symlink("victim", box.path(".Tabletten.ini.tmp-abcdef").c_str()), 0);
  ASSERT_EQ(::symlink("victim", box.path(".Tabletten.ini.tmp-XXXXXX").c_str()), 0);
  SaveResult const saved = SaveSupplyFile(box.path("Tabletten.ini"), "05.03.2026", two_rows(), std::nullopt);
  ASSERT_TRUE(saved.ok()) << saved.error;
  EXPECT_EQ(box.read("victim"), "unberührt");
  EXPECT_EQ(box.read("Tabletten.ini"), kTwoRowsFile);
  EXPECT_EQ(box.listing(), "Tabletten.ini victim ");
}

// A save killed part-way leaves its temporary file; the next save removes it, but not one that
// another process's save is writing at that moment, which it shows by holding an flock on it.
TEST(SaveSupplyFile, clears_leftover_temporary_files_but_not_one_a_running_save_holds) {
  Sandbox box;
  box.write("Tabletten.ini", kTwoRowsFile);
  box.write(".Tabletten.ini.tmp-abcdef", "LetztesDatum=01.01.20");
  box.write(".Tabletten.ini.tmp-ghijkl", "LetztesDatum=02.01.2026\nMedi");
  LockHolder running_save(box.path(".Tabletten.ini.tmp-ghijkl"), LockHolder::Kind::Exclusive);
  ASSERT_TRUE(running_save.holding()) << "the holding process did not take its lock";

  SaveResult saved = SaveSupplyFile(box.path("Tabletten.ini"), "06.03.2026", two_rows(), std::nullopt);
  ASSERT_TRUE(saved.ok()) << saved.error;
  EXPECT_EQ(box.listing(), ".Tabletten.ini.tmp-ghijkl Tabletten.ini ");
  EXPECT_EQ(box.read(".Tabletten.ini.tmp-ghijkl"), "LetztesDatum=02.01.2026\nMedi");

  EXPECT_TRUE(running_save.let_go());
  saved = SaveSupplyFile(box.path("Tabletten.ini"), "05.03.2026", two_rows(), std::nullopt);
  ASSERT_TRUE(saved.ok()) << saved.error;
  EXPECT_EQ(box.listing(), "Tabletten.ini ");
  EXPECT_EQ(box.read("Tabletten.ini"), kTwoRowsFile);
}

}  // namespace
