#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Sandbox.h"
#include "SupplyFile.h"

namespace {

using namespace storage;
using testing_support::read_file;
using testing_support::Sandbox;

std::string fixture(std::string const& name) { return read_file(std::string(FIXTURES_DIR) + "/" + name); }

SavedValues parse(std::string_view bytes) {
  SavedValues values;
  SupplyFileParser parser(values);
  parser.feed(bytes);
  parser.finish();
  return values;
}

SavedValues two_rows() {
  SavedValues values;
  values.at(1, RowField::Medikament) = "Blutdruck 5 mg";
  values.at(1, RowField::Einnahme) = "1 tgl.";
  values.at(1, RowField::Vorrat) = "42";
  values.at(3, RowField::Medikament) = "Vitamin D";
  values.at(3, RowField::Einnahme) = "½ tgl.";
  values.at(3, RowField::Vorrat) = "15";
  return values;
}

constexpr std::string_view kTwoRowsFile =
    "LetztesDatum=05.03.2026\n"
    "Medikament1=Blutdruck 5 mg\n"
    "Einnahme1=1 tgl.\n"
    "Vorrat1=42\n"
    "Medikament3=Vitamin D\n"
    "Einnahme3=½ tgl.\n"
    "Vorrat3=15\n";

TEST(SupplyKeys, are_31_and_none_begins_another) {
  ASSERT_EQ(kSupplyKeys.size(), 31U);
  EXPECT_EQ(kSupplyKeys[key_index(10, RowField::Vorrat)], "Vorrat10=");
  EXPECT_EQ(kSupplyKeys[key_index(4, RowField::Einnahme)], "Einnahme4=");
  for (auto const& a : kSupplyKeys) {
    for (auto const& b : kSupplyKeys) {
      if (a != b) {
        EXPECT_FALSE(a.starts_with(b)) << a << " begins with " << b;
      }
    }
  }
}

TEST(SupplyFileParser, reads_a_hand_edited_file_by_the_key_rules) {
  SavedValues const values = parse(fixture("hand_edited.ini"));
  EXPECT_EQ(values.LetztesDatum(), "05.03.2026");
  EXPECT_EQ(values.at(1, RowField::Medikament), "Blutdruck 5 mg");
  EXPECT_EQ(values.at(1, RowField::Vorrat), "42");  // last occurrence; other spellings ignored
  EXPECT_EQ(values.at(10, RowField::Medikament), "Vitamin D");
  EXPECT_EQ(values.at(10, RowField::Einnahme), "½ tgl.");
  EXPECT_EQ(values.at(10, RowField::Vorrat), "15  ");  // trailing blanks stay, no CR
  EXPECT_EQ(values.at(3, RowField::Medikament), "a=b=c");
  EXPECT_EQ(values.at(3, RowField::Einnahme), "2 tgl.");  // last line without line end
  EXPECT_EQ(values.at(2, RowField::Vorrat), "");
  EXPECT_EQ(values.at(1, RowField::Einnahme), "1 tgl.");
  EXPECT_EQ(values.at(2, RowField::Medikament), "");  // Medikament10 does not set Medikament1.. row 2
}

TEST(SupplyFileParser, line_endings_and_byte_order_mark_read_alike) {
  SavedValues const lf = parse("LetztesDatum=01.02.2026\nMedikament1=Aspirin\nEinnahme1=1 tgl.\nVorrat1=30\n");
  EXPECT_EQ(parse(fixture("byte_order_mark.ini")), lf);
  SavedValues cr = parse(fixture("cr_endings.ini"));
  EXPECT_EQ(cr.at(1, RowField::Einnahme), "¼ tgl.");
  cr.at(1, RowField::Einnahme) = "1 tgl.";
  EXPECT_EQ(cr, lf);
  // A mark anywhere but at the very start makes its line unknown.
  EXPECT_EQ(parse("\nX\xEF\xBB\xBFLetztesDatum=01.02.2026\n").LetztesDatum(), "");
  EXPECT_EQ(parse("\xEF\xBB\xBF\xEF\xBB\xBFLetztesDatum=01.02.2026\n").LetztesDatum(), "");
}

TEST(SupplyFileParser, gives_the_same_values_however_the_bytes_are_split) {
  for (std::string const name : {"hand_edited.ini", "byte_order_mark.ini", "cr_endings.ini"}) {
    std::string const bytes = fixture(name);
    SavedValues const whole = parse(bytes);
    for (std::size_t split = 0; split <= bytes.size(); ++split) {
      SavedValues values;
      SupplyFileParser parser(values);
      parser.feed(std::string_view(bytes).substr(0, split));
      parser.feed(std::string_view(bytes).substr(split));
      parser.finish();
      EXPECT_EQ(values, whole) << name << " split at " << split;
    }
    SavedValues one_by_one;
    SupplyFileParser parser(one_by_one);
    for (char const c : bytes) parser.feed(std::string_view(&c, 1));
    parser.finish();
    EXPECT_EQ(one_by_one, whole) << name;
  }
}

TEST(SupplyFileParser, keeps_values_of_keys_the_file_lacks) {
  SavedValues values;
  values.at(2, RowField::Vorrat) = "17";
  values.LetztesDatum() = "01.01.2026";
  SupplyFileParser parser(values);
  parser.feed("LetztesDatum=02.01.2026\nVorrat1=5");
  parser.finish();
  EXPECT_EQ(values.at(2, RowField::Vorrat), "17");
  EXPECT_EQ(values.at(1, RowField::Vorrat), "5");
  EXPECT_EQ(values.LetztesDatum(), "02.01.2026");
}

TEST(SupplyFileParser, handles_very_long_lines) {
  std::string const long_name(300000, 'x');
  std::string bytes = std::string(500000, 'u') + "\r\nMedikament2=" + long_name + "\r\nVorrat2=1";
  SavedValues const values = parse(bytes);
  EXPECT_EQ(values.at(2, RowField::Medikament), long_name);
  EXPECT_EQ(values.at(2, RowField::Vorrat), "1");
}

TEST(LoadSupplyFile, loads_a_file_and_tells_missing_from_unreadable) {
  Sandbox box;
  SavedValues values;
  EXPECT_EQ(LoadSupplyFile(box.path("Tabletten.ini"), values).status, LoadStatus::Missing);

  box.write("Tabletten.ini", kTwoRowsFile);
  LoadResult const loaded = LoadSupplyFile(box.path("Tabletten.ini"), values);
  EXPECT_EQ(loaded.status, LoadStatus::Loaded);
  EXPECT_EQ(values.at(3, RowField::Einnahme), "½ tgl.");

  // A link to itself exists but can never be opened.
  ASSERT_EQ(::symlink("loop.ini", box.path("loop.ini").c_str()), 0);
  LoadResult const looped = LoadSupplyFile(box.path("loop.ini"), values);
  EXPECT_EQ(looped.status, LoadStatus::Unreadable);
  EXPECT_EQ(looped.reason, std::strerror(ELOOP));

  ASSERT_EQ(::mkdir(box.path("dir.ini").c_str(), 0755), 0);
  LoadResult const directory = LoadSupplyFile(box.path("dir.ini"), values);
  EXPECT_EQ(directory.status, LoadStatus::ReadFailed);
  EXPECT_EQ(directory.reason, std::strerror(EISDIR));
  EXPECT_EQ(values.at(3, RowField::Einnahme), "½ tgl.");
}

TEST(LoadSupplyFile, an_empty_file_is_read_and_changes_nothing) {
  Sandbox box;
  box.write("Tabletten.ini", "");
  SavedValues values = two_rows();
  EXPECT_EQ(LoadSupplyFile(box.path("Tabletten.ini"), values).status, LoadStatus::Loaded);
  EXPECT_EQ(values, two_rows());
}

// Runs `work` in a child process without root's power over file permissions; returns its exit code.
int run_unprivileged(std::function<int()> const& work) {
  pid_t const child = ::fork();
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(99);
    ::_exit(work());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

TEST(LoadSupplyFile, a_file_without_read_permission_is_unreadable_not_missing) {
  Sandbox box;
  box.write("Tabletten.ini", kTwoRowsFile);
  ::chmod(box.path("Tabletten.ini").c_str(), 0);
  int const result = run_unprivileged([&] {
    SavedValues values;
    LoadResult const loaded = LoadSupplyFile(box.path("Tabletten.ini"), values);
    return loaded.status == LoadStatus::Unreadable && loaded.reason == std::strerror(EACCES) ? 0 : 1;
  });
  EXPECT_EQ(result, 0);
}

TEST(SaveSupplyFile, writes_date_and_named_rows_in_file_order) {
  Sandbox box;
  SavedValues values = two_rows();
  values.at(2, RowField::Einnahme) = "1 tgl.";  // no name: left out
  values.at(2, RowField::Vorrat) = "9";
  values.LetztesDatum() = "01.01.2000";  // the save date given is written, not this one
  LineBuffer lines;
  SaveResult const saved = SaveSupplyFile(box.path("Tabletten.ini"), "05.03.2026", values, lines);
  ASSERT_TRUE(saved.ok) << saved.error;
  EXPECT_EQ(box.read("Tabletten.ini"), kTwoRowsFile);
  EXPECT_EQ(lines.size(), 7U);
  EXPECT_EQ(values.LetztesDatum(), "01.01.2000");
  EXPECT_EQ(box.listing(), "Tabletten.ini ");

  SavedValues reread;
  ASSERT_EQ(LoadSupplyFile(box.path("Tabletten.ini"), reread).status, LoadStatus::Loaded);
  values.LetztesDatum() = "05.03.2026";
  values.at(2, RowField::Einnahme).clear();
  values.at(2, RowField::Vorrat).clear();
  EXPECT_EQ(reread, values);
}

TEST(SaveSupplyFile, writes_blank_names_empty_doses_and_bytes_as_they_are) {
  Sandbox box;
  SavedValues values;
  values.at(1, RowField::Medikament) = " ";
  values.at(1, RowField::Vorrat) = "007";
  values.at(2, RowField::Medikament) = "M\xFCller=";
  values.at(2, RowField::Einnahme) = "2 tgl.";
  values.at(2, RowField::Vorrat) = "+7 ";
  LineBuffer lines;
  ASSERT_TRUE(SaveSupplyFile(box.path("Tabletten.ini"), "01.01.2026", values, lines).ok);
  EXPECT_EQ(box.read("Tabletten.ini"),
            "LetztesDatum=01.01.2026\nMedikament1= \nEinnahme1=\nVorrat1=007\n"
            "Medikament2=M\xFCller=\nEinnahme2=2 tgl.\nVorrat2=+7 \n");
}

TEST(SaveSupplyFile, only_the_date_when_no_row_has_a_name) {
  Sandbox box;
  box.write("Tabletten.ini", "Unbekannt=1\nMedikament1=alt\n");
  LineBuffer lines;
  ASSERT_TRUE(SaveSupplyFile(box.path("Tabletten.ini"), "01.01.2026", SavedValues{}, lines).ok);
  EXPECT_EQ(box.read("Tabletten.ini"), "LetztesDatum=01.01.2026\n");
}

TEST(SaveSupplyFile, keeps_permissions_of_the_file_it_replaces_and_umask_for_a_new_one) {
  Sandbox box;
  LineBuffer lines;
  mode_t const old_mask = ::umask(027);
  ASSERT_TRUE(SaveSupplyFile(box.path("new.ini"), "01.01.2026", two_rows(), lines).ok);
  ::umask(old_mask);
  struct stat status {};
  ASSERT_EQ(::stat(box.path("new.ini").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640U);

  box.write("Tabletten.ini", "alt");
  ::chmod(box.path("Tabletten.ini").c_str(), 0604);
  ASSERT_TRUE(SaveSupplyFile(box.path("Tabletten.ini"), "01.01.2026", two_rows(), lines).ok);
  ASSERT_EQ(::stat(box.path("Tabletten.ini").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0604U);
}

TEST(SaveSupplyFile, a_symbolic_link_stays_and_its_target_is_replaced) {
  Sandbox box;
  ASSERT_EQ(::mkdir(box.path("data").c_str(), 0755), 0);
  box.write("data/real.ini", "alt");
  ASSERT_EQ(::symlink("data/real.ini", box.path("Tabletten.ini").c_str()), 0);
  LineBuffer lines;
  ASSERT_TRUE(SaveSupplyFile(box.path("Tabletten.ini"), "05.03.2026", two_rows(), lines).ok);
  struct stat status {};
  ASSERT_EQ(::lstat(box.path("Tabletten.ini").c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
  EXPECT_EQ(box.read("data/real.ini"), kTwoRowsFile);
  EXPECT_EQ(box.listing(), "Tabletten.ini data ");
}

TEST(SaveSupplyFile, never_writes_through_a_planted_temporary_link_and_clears_leftovers) {
  Sandbox box;
  box.write("victim", "unberührt");
  ASSERT_EQ(::symlink("victim", box.path(".Tabletten.ini.tmp").c_str()), 0);
  LineBuffer lines;
  ASSERT_TRUE(SaveSupplyFile(box.path("Tabletten.ini"), "05.03.2026", two_rows(), lines).ok);
  EXPECT_EQ(box.read("victim"), "unberührt");
  EXPECT_EQ(box.read("Tabletten.ini"), kTwoRowsFile);
  EXPECT_EQ(box.listing(), "Tabletten.ini victim ");
}

TEST(SaveSupplyFile, a_directory_in_the_way_fails_with_path_and_reason_and_leaves_no_trace) {
  Sandbox box;
  ASSERT_EQ(::mkdir(box.path("Tabletten.ini").c_str(), 0755), 0);
  box.write("Tabletten.ini/inhalt", "bleibt");
  LineBuffer lines;
  SaveResult const saved = SaveSupplyFile(box.path("Tabletten.ini"), "05.03.2026", two_rows(), lines);
  EXPECT_FALSE(saved.ok);
  EXPECT_EQ(saved.error, box.path("Tabletten.ini") + ": " + std::strerror(EISDIR));
  EXPECT_EQ(box.read("Tabletten.ini/inhalt"), "bleibt");
  EXPECT_EQ(box.listing(), "Tabletten.ini ");
}

TEST(SaveSupplyFile, a_read_only_directory_fails_with_path_and_reason_and_keeps_the_old_file) {
  Sandbox box;
  box.write("Tabletten.ini", kTwoRowsFile);
  ::chmod(box.dir().c_str(), 0555);
  std::string const path = box.path("Tabletten.ini");
  int const result = run_unprivileged([&] {
    LineBuffer lines;
    SaveResult const saved = SaveSupplyFile(path, "06.03.2026", SavedValues{}, lines);
    return !saved.ok && saved.error == path + ": " + std::strerror(EACCES) ? 0 : 1;
  });
  ::chmod(box.dir().c_str(), 0777);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(box.read("Tabletten.ini"), kTwoRowsFile);
  EXPECT_EQ(box.listing(), "Tabletten.ini ");
}

TEST(SaveSupplyFile, a_dangling_link_loop_is_reported) {
  Sandbox box;
  ASSERT_EQ(::symlink("Tabletten.ini", box.path("Tabletten.ini").c_str()), 0);
  LineBuffer lines;
  SaveResult const saved = SaveSupplyFile(box.path("Tabletten.ini"), "05.03.2026", two_rows(), lines);
  EXPECT_FALSE(saved.ok);
  EXPECT_EQ(saved.error, box.path("Tabletten.ini") + ": " + std::strerror(ELOOP));
}

TEST(SupplyFilePath, joins_directory_and_name) {
  EXPECT_EQ(supply_file_path("/opt/t/"), "/opt/t/Tabletten.ini");
  EXPECT_EQ(supply_file_path(""), "Tabletten.ini");
}

}  // namespace
