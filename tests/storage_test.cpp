#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bitset>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/FileDescriptor.h"
#include "storage/FileOperations.h"
#include "storage/SupplyFile.h"
#include "storage/SupplyFileFormat.h"
#include "storage/TextDecoding.h"
#include "support/FileBytes.h"
#include "support/Fixtures.h"
#include "support/LockHolder.h"
#include "support/OutcomeDescriptions.h"
#include "support/Pipe.h"
#include "support/RunInChild.h"
#include "support/Sandbox.h"
#include "support/SmallFileSystem.h"

namespace {

using namespace storage;
using testing_support::ChildUser;
using testing_support::describe;
using testing_support::LockHolder;
using testing_support::run_in_child;
using testing_support::Sandbox;

std::string fixture(std::string const& name) { return testing_support::read_fixture(name); }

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

// The keys are a table fixed at compile time, so they are checked there.
constexpr bool no_key_begins_another() {
  for (std::string_view const a : kSupplyKeys) {
    for (std::string_view const b : kSupplyKeys) {
      if (a != b && a.starts_with(b)) return false;
    }
  }
  return true;
}
static_assert(kSupplyKeys.size() == 31);
static_assert(kSupplyKeys[key_index(10, RowField::Vorrat)] == "Vorrat10=");
static_assert(kSupplyKeys[key_index(4, RowField::Einnahme)] == "Einnahme4=");
static_assert(no_key_begins_another());

TEST(SupplyFileParser, reads_exact_keys_to_the_line_end_and_the_last_occurrence_wins) {
  SavedValues const values = parse(fixture("hand_edited.ini"));
  EXPECT_EQ(values.LetztesDatum(), "05.03.2026");
  EXPECT_EQ(values.at(1, RowField::Medikament), "Blutdruck 5 mg");
  EXPECT_EQ(values.at(1, RowField::Vorrat), "42");  // the last occurrence; blanks around the key are layout
  EXPECT_EQ(values.at(10, RowField::Medikament), "Vitamin D");
  EXPECT_EQ(values.at(10, RowField::Einnahme), "½ tgl.");
  EXPECT_EQ(values.at(10, RowField::Vorrat), "15");  // a stock's blanks are no part of it, nor the CR
  EXPECT_EQ(values.at(3, RowField::Medikament), "a=b=c");
  EXPECT_EQ(values.at(3, RowField::Einnahme), "2 tgl.");  // last line without line end
  EXPECT_EQ(values.at(2, RowField::Vorrat), "");
  EXPECT_EQ(values.at(1, RowField::Einnahme), "1 tgl.");
  EXPECT_EQ(values.at(2, RowField::Medikament), "");  // Medikament10 does not set Medikament1.. row 2
}

TEST(SupplyFileParser, blanks_around_a_key_are_layout_and_a_name_keeps_its_own) {
  struct Case {
    std::string line;
    RowField field;
    std::string value;
  };
  std::vector<Case> const cases = {
      {"Medikament2 = B", RowField::Medikament, "B"}, {"\tMedikament2=B C  ", RowField::Medikament, "B C  "},
      {"Medikament2= B", RowField::Medikament, " B"}, {"Medikament2=B  ", RowField::Medikament, "B  "},
      {"Medikament2 =", RowField::Medikament, ""},    {"Einnahme2 = 1 tgl.", RowField::Einnahme, "1 tgl."},
      {"Vorrat2 = 100", RowField::Vorrat, "100"},     {"Vorrat2=\t100 \t", RowField::Vorrat, "100"},
      {"Vorrat2= 1 000 ", RowField::Vorrat, "1 000"}, {"Medikament2 x= B", RowField::Medikament, ""},
      {"Medikament20 = B", RowField::Medikament, ""},
  };
  for (auto const& [line, field, value] : cases) {
    SavedValues const values = parse(line + "\n");
    EXPECT_EQ(values.at(2, field), value) << '"' << line << '"';
    EXPECT_EQ(values.at(1, field), "") << '"' << line << '"';
  }
  EXPECT_EQ(parse("  LetztesDatum = 14.12.2026\n").LetztesDatum(), "14.12.2026");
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
  EXPECT_EQ(describe(LoadSupplyFile(box.path("Tabletten.ini"), values)),
            "Missing: Datei oder Verzeichnis nicht gefunden, Missing");

  box.write("Tabletten.ini", kTwoRowsFile);
  LoadResult const loaded = LoadSupplyFile(box.path("Tabletten.ini"), values);
  EXPECT_EQ(describe(loaded), "Loaded, " + describe(FileSnapshot::of_contents(kTwoRowsFile)));
  EXPECT_EQ(values.at(3, RowField::Einnahme), "½ tgl.");

  // A link to itself exists but can never be opened.
  ASSERT_EQ(::symlink("loop.ini", box.path("loop.ini").c_str()), 0);
  EXPECT_EQ(describe(LoadSupplyFile(box.path("loop.ini"), values)),
            "Unreadable: Zu viele Ebenen aus symbolischen Links, Unreadable");

  ASSERT_EQ(::mkdir(box.path("dir.ini").c_str(), 0755), 0);
  EXPECT_EQ(describe(LoadSupplyFile(box.path("dir.ini"), values)), "Unreadable: Ist ein Verzeichnis, Unreadable");
  EXPECT_EQ(values.at(3, RowField::Einnahme), "½ tgl.");
}

TEST(LoadSupplyFile, finds_the_keys_a_file_holds_whatever_their_values) {
  SavedValues values;
  LoadResult const loaded = LoadSupplyFile(std::string(FIXTURES_DIR) + "/hand_edited.ini", values);
  ASSERT_EQ(loaded.status, LoadStatus::Loaded) << loaded.reason;
  std::bitset<kSupplyKeys.size()> expected;
  expected.set(kDateKey);
  for (RowField const field : {RowField::Medikament, RowField::Einnahme, RowField::Vorrat}) {
    expected.set(key_index(1, field));
    expected.set(key_index(10, field));
  }
  expected.set(key_index(3, RowField::Medikament));
  expected.set(key_index(3, RowField::Einnahme));
  expected.set(key_index(2, RowField::Vorrat));  // empty, but there
  EXPECT_EQ(loaded.keys_found, expected);
}

// Text from an editor that saves Windows-1252: each byte that is not part of valid UTF-8 is
// read as that code page, also within a line that holds UTF-8 as well.
TEST(LoadSupplyFile, reads_bytes_outside_utf8_as_windows_1252) {
  std::string const path = std::string(FIXTURES_DIR) + "/windows_1252_doses.ini";
  SavedValues values;
  LoadResult const loaded = LoadSupplyFile(path, values);
  ASSERT_EQ(loaded.status, LoadStatus::Loaded) << loaded.reason;
  EXPECT_EQ(values.at(1, RowField::Medikament), "Hustensaft „Nacht“");
  EXPECT_EQ(values.at(1, RowField::Einnahme), "½ tgl.");
  EXPECT_EQ(values.at(2, RowField::Medikament), "Grüne Kapseln – 50 µg – neu");
  EXPECT_EQ(values.at(2, RowField::Einnahme), "¼ tgl.");
  EXPECT_EQ(values.at(3, RowField::Medikament), "Ärztemuster Ã");  // a sequence cut short by the line end
  EXPECT_EQ(values.at(3, RowField::Vorrat), "5");
  EXPECT_EQ(parse(fixture("windows_1252_doses.ini")), values);
  // The snapshot is of the bytes in the file, not of the text read from them.
  EXPECT_EQ(loaded.snapshot, FileSnapshot::of_contents(fixture("windows_1252_doses.ini")));
}

// A reading shows the file as it is now: whatever the values held before, a key the file lacks
// is empty afterwards, an empty file among them. A file that cannot be read changes nothing.
TEST(LoadSupplyFile, a_reading_holds_exactly_the_file_and_a_failed_one_keeps_the_values) {
  struct Case {
    char const* what;
    std::optional<std::string> content;  // nothing: a directory is in the way
    LoadStatus status;
  };
  std::vector<Case> const cases = {
      {"an empty file", "", LoadStatus::Loaded},
      {"row 3 removed", "LetztesDatum=05.03.2026\nMedikament1=Blutdruck 5 mg\nEinnahme1=1 tgl.\nVorrat1=42\n",
       LoadStatus::Loaded},
      {"the date removed", std::string(kTwoRowsFile.substr(kTwoRowsFile.find('\n') + 1)), LoadStatus::Loaded},
      {"another row only", "LetztesDatum=06.03.2026\nMedikament2=Eisen\nEinnahme2=2 tgl.\nVorrat2=8\n",
       LoadStatus::Loaded},
      {"the stock of row 1 removed", "LetztesDatum=05.03.2026\nMedikament1=Blutdruck 5 mg\nEinnahme1=1 tgl.\n",
       LoadStatus::Loaded},
      {"no file", std::nullopt, LoadStatus::Missing},
      {"a directory", std::nullopt, LoadStatus::Unreadable},
      {"a NUL byte", std::string(kTwoRowsFile) + "Vorrat3=1" + '\0' + "5\n", LoadStatus::Unreadable},
  };
  SavedValues before = two_rows();
  before.LetztesDatum() = "04.03.2026";
  before.at(10, RowField::Medikament) = "Zehn";
  for (auto const& [what, content, status] : cases) {
    SCOPED_TRACE(what);
    Sandbox box;
    if (content) box.write("Tabletten.ini", *content);
    if (status == LoadStatus::Unreadable && !content) {
      ASSERT_EQ(::mkdir(box.path("Tabletten.ini").c_str(), 0755), 0);
    }
    SavedValues values = before;
    EXPECT_EQ(LoadSupplyFile(box.path("Tabletten.ini"), values).status, status);
    EXPECT_EQ(values, status == LoadStatus::Loaded ? parse(*content) : before);
  }
}

// Doses typed by hand into the file are read as the list entries they mean, after the bytes
// are decoded; any other text, and every other key's value, stays as it is written.
TEST(LoadSupplyFile, reads_a_hand_written_dose_as_the_entry_it_means) {
  Sandbox box;
  box.write("Tabletten.ini",
            "LetztesDatum=1 Tgl\nEinnahme1=1 Tgl \nEinnahme2=\t1/2 tgl\nEinnahme3=\xBD TGL.\nEinnahme4=4 tgl.\n"
            "Einnahme5=1 tgl.x\nEinnahme6=\nMedikament7= 1 Tgl \nEinnahme7=W\xC4HLEN\nVorrat7=1 tgl\r\n"
            "Einnahme8=1/4 tgl.\n");
  SavedValues values;
  ASSERT_EQ(LoadSupplyFile(box.path("Tabletten.ini"), values).status, LoadStatus::Loaded);
  std::vector<std::string> doses;
  for (int row = 1; row <= 8; ++row) doses.push_back(values.at(row, RowField::Einnahme));
  EXPECT_EQ(doses,
            (std::vector<std::string>{"1 tgl.", "½ tgl.", "½ tgl.", "4 tgl.", "1 tgl.x", "", "wählen", "¼ tgl."}));
  EXPECT_EQ(values.LetztesDatum(), "1 Tgl");
  EXPECT_EQ(values.at(7, RowField::Medikament), " 1 Tgl ");
  EXPECT_EQ(values.at(7, RowField::Vorrat), "1 tgl");
  EXPECT_EQ(parse(box.read("Tabletten.ini")), values);
}

// A file saved as "Unicode" by a Windows editor (UTF-16 after a byte-order mark, either byte
// order) reads as its UTF-8 twin. A NUL byte anywhere else, as in UTF-16 without a mark, or
// UTF-16 that is broken, makes the file unreadable.
TEST(LoadSupplyFile, reads_utf16_as_its_utf8_twin_and_refuses_nul_bytes) {
  std::string const utf8 = std::string(FIXTURES_DIR) + "/filled.ini";
  SavedValues twin;
  LoadResult const twin_loaded = LoadSupplyFile(utf8, twin);
  ASSERT_EQ(twin_loaded.status, LoadStatus::Loaded) << twin_loaded.reason;
  std::string const as_utf16le = fixture("utf16le.ini");
  struct Case {
    char const* what;
    std::string bytes;
    char const* unreadable;  // the reason, nullptr when it reads as the twin
  };
  std::vector<Case> const cases = {
      {"UTF-16 little endian", as_utf16le, nullptr},
      {"UTF-16 big endian", fixture("utf16be.ini"), nullptr},
      {"a NUL byte in a value", fixture("nul-byte.ini"), "enthält Nullbytes"},
      {"UTF-16 without a byte-order mark", as_utf16le.substr(2), "enthält Nullbytes"},
      {"UTF-16 holding U+0000", as_utf16le + std::string("\0\0", 2), "enthält Nullbytes"},
      {"UTF-16 ending in half a character", as_utf16le + "\n", "ist kein gültiges UTF-16"},
      {"UTF-16 with half a surrogate pair", as_utf16le + std::string("\x00\xD8\x41\x00", 4),
       "ist kein gültiges UTF-16"},
  };
  for (auto const& [what, bytes, unreadable] : cases) {
    SCOPED_TRACE(what);
    Sandbox box;
    box.write("Tabletten.ini", bytes);
    SavedValues values = two_rows();
    LoadResult const loaded = LoadSupplyFile(box.path("Tabletten.ini"), values);
    if (unreadable != nullptr) {
      EXPECT_EQ(describe(loaded), std::string("Unreadable: ") + unreadable + ", Unreadable");
      EXPECT_EQ(values, two_rows());
      continue;
    }
    EXPECT_EQ(describe(loaded), "Loaded, " + describe(FileSnapshot::of_contents(bytes)));
    EXPECT_EQ(values, twin);
    EXPECT_EQ(loaded.keys_found, twin_loaded.keys_found);
  }
}

TEST(LoadSupplyFile, a_file_without_read_permission_is_unreadable_not_missing) {
  Sandbox box;
  box.write("Tabletten.ini", kTwoRowsFile);
  ::chmod(box.path("Tabletten.ini").c_str(), 0);
  std::string const outcome = run_in_child(
      [&] {
        SavedValues values;
        return describe(LoadSupplyFile(box.path("Tabletten.ini"), values));
      },
      ChildUser::Ordinary);
  EXPECT_EQ(outcome, "Unreadable: Keine Berechtigung, Unreadable");
}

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
  ASSERT_EQ(LoadSupplyFile(box.path("Tabletten.ini"), reread).status, LoadStatus::Loaded);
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
  as_typed.at(2, RowField::Medikament) = "M\xFCller=";
  as_typed.at(2, RowField::Einnahme) = "2 tgl.";
  as_typed.at(2, RowField::Vorrat) = "+7 ";
  struct Case {
    char const* what;
    std::optional<std::string> before;  // the file before the save; nothing: none
    SavedValues values;
    std::string written;
  };
  std::vector<Case> const cases = {
      {"blank names, empty doses and bytes as they are", std::nullopt, as_typed,
       "LetztesDatum=01.01.2026\nMedikament1= \nEinnahme1=\nVorrat1=007\n"
       "Medikament2=M\xFCller=\nEinnahme2=2 tgl.\nVorrat2=+7 \n"},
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

// Everything in the sandbox, with the bytes of its files, to tell that nothing there changed.
std::string everything_in(Sandbox const& box) {
  std::vector<std::string> entries;
  for (auto const& entry : std::filesystem::recursive_directory_iterator(box.dir())) {
    std::string const name = entry.path().string().substr(box.dir().size());
    entries.push_back(
        entry.is_symlink() || !entry.is_regular_file() ? name : name + "=" + testing_support::read_file(entry.path()));
  }
  std::sort(entries.begin(), entries.end());
  std::string joined;
  for (std::string const& entry : entries) joined += entry + "\n";
  return joined;
}

// A save that cannot write the file fails with its path and the system's reason, and leaves
// everything as it was: no file changed, no temporary file left.
TEST(SaveSupplyFile, fails_with_path_and_reason_where_it_cannot_write_and_changes_nothing) {
  struct Case {
    char const* what;
    std::function<void(Sandbox const&)> prepare;
    ChildUser user;  // who saves
    char const* reason;
  };
  std::vector<Case> const cases = {
      {"a directory in the way",
       [](Sandbox const& box) {
         ASSERT_EQ(::mkdir(box.path("Tabletten.ini").c_str(), 0755), 0);
         box.write("Tabletten.ini/inhalt", "bleibt");
       },
       ChildUser::Same, "Ist ein Verzeichnis"},
      {"a link to itself",
       [](Sandbox const& box) { ASSERT_EQ(::symlink("Tabletten.ini", box.path("Tabletten.ini").c_str()), 0); },
       ChildUser::Same, "Zu viele Ebenen aus symbolischen Links"},
      // Root's file, readable by all: the ordinary user may neither replace it in the read-only
      // directory nor write it in place.
      {"another user's file in a read-only directory",
       [](Sandbox const& box) {
         box.write("Tabletten.ini", kTwoRowsFile);
         ASSERT_EQ(::chmod(box.path("Tabletten.ini").c_str(), 0644), 0);
         ASSERT_EQ(::chmod(box.dir().c_str(), 0555), 0);
       },
       ChildUser::Ordinary, "Keine Berechtigung"},
  };
  for (auto const& [what, prepare, user, reason] : cases) {
    SCOPED_TRACE(what);
    if (user == ChildUser::Ordinary && ::geteuid() != 0) {
      GTEST_SKIP() << "needs a file of another owner than the saving user: run as root";
    }
    Sandbox box;
    prepare(box);
    if (HasFatalFailure()) return;
    std::string const before = everything_in(box);
    std::string const path = box.path("Tabletten.ini");
    std::string const outcome =
        run_in_child([&] { return describe(SaveSupplyFile(path, "06.03.2026", two_rows(), std::nullopt)); }, user);
    ::chmod(box.dir().c_str(), 0777);
    EXPECT_EQ(outcome, "Failed: " + path + ": " + reason);
    EXPECT_EQ(everything_in(box), before);
  }
}

// A save goes over what the caller read, and only over that: when someone else has changed the
// file since, it says how and leaves the file alone; a save over whatever is there then goes
// ahead. A file that cannot be read when saving is refused either way. Touching a file or
// copying the same bytes over it changes nothing.
TEST(SaveSupplyFile, over_what_was_read_reports_a_change_since_and_touches_nothing) {
  constexpr std::string_view kReadFile = "LetztesDatum=04.03.2026\nMedikament1=Blutdruck 5 mg\nEinnahme1=1 tgl.\n";
  constexpr std::string_view kOtherFile = "LetztesDatum=04.03.2026\nMedikament1=Blutdruck 5 mg\nEinnahme1=2 tgl.\n";
  std::string const too_large(kMaxSupplyFileSize + 1, '\n');
  auto const nothing = [](Sandbox const&) {};
  auto const read_file_there = [&](Sandbox const& box) { box.write("Tabletten.ini", kReadFile); };
  struct ChangeSinceRead {
    char const* what;
    std::function<void(Sandbox const&)> as_read;  // the path when the caller read it
    std::function<void(Sandbox const&)> since;    // what happened to it afterwards
    SaveStatus status;
    FileChange change;
    char const* refused;  // Failed: the reason
  };
  std::vector<ChangeSinceRead> const cases = {
      {"written by someone else", read_file_there, [&](Sandbox const& box) { box.write("Tabletten.ini", kOtherFile); },
       SaveStatus::Changed, FileChange::Modified, nullptr},
      {"only touched",
       read_file_there,
       [](Sandbox const& box) {
         timespec const long_ago[2] = {{946684800, 0}, {946684800, 0}};
         ASSERT_EQ(::utimensat(AT_FDCWD, box.path("Tabletten.ini").c_str(), long_ago, 0), 0);
       },
       SaveStatus::Saved,
       {},
       nullptr},
      {"replaced by a copy of the same bytes",
       read_file_there,
       [&](Sandbox const& box) {
         box.write("copy", kReadFile);
         ASSERT_EQ(::rename(box.path("copy").c_str(), box.path("Tabletten.ini").c_str()), 0);
       },
       SaveStatus::Saved,
       {},
       nullptr},
      {"removed", read_file_there,
       [](Sandbox const& box) { ASSERT_EQ(::unlink(box.path("Tabletten.ini").c_str()), 0); }, SaveStatus::Changed,
       FileChange::Removed, nullptr},
      {"created", nothing, read_file_there, SaveStatus::Changed, FileChange::Created, nullptr},
      {"still missing", nothing, nothing, SaveStatus::Saved, {}, nullptr},
      {"readable again", [&](Sandbox const& box) { box.write("Tabletten.ini", too_large); }, read_file_there,
       SaveStatus::Changed, FileChange::NowReadable, nullptr},
      {"grown past 1 MiB",
       read_file_there,
       [&](Sandbox const& box) { box.write("Tabletten.ini", too_large); },
       SaveStatus::Failed,
       {},
       "Die Datei ist größer als 1 MiB"},
      {"given a NUL byte",
       read_file_there,
       [&](Sandbox const& box) { box.write("Tabletten.ini", std::string(kReadFile) + '\0'); },
       SaveStatus::Failed,
       {},
       "enthält Nullbytes"},
      {"rid of its NUL byte", [&](Sandbox const& box) { box.write("Tabletten.ini", std::string(kReadFile) + '\0'); },
       read_file_there, SaveStatus::Changed, FileChange::NowReadable, nullptr},
      {"read as UTF-16",
       [](Sandbox const& box) { box.write("Tabletten.ini", fixture("utf16le.ini")); },
       nothing,
       SaveStatus::Saved,
       {},
       nullptr},
  };

  for (ChangeSinceRead const& situation : cases) {
    SCOPED_TRACE(situation.what);
    Sandbox box;
    std::string const path = box.path("Tabletten.ini");
    situation.as_read(box);
    SavedValues values;
    FileSnapshot const seen = LoadSupplyFile(path, values).snapshot;
    situation.since(box);
    if (HasFatalFailure()) return;
    std::string const left = box.read("Tabletten.ini");
    std::string const listing = box.listing();

    SaveResult expected;
    expected.status = situation.status;
    expected.change = situation.change;
    expected.written = FileSnapshot::of_contents(kTwoRowsFile);
    if (situation.refused != nullptr) expected.error = path + ": " + situation.refused;
    EXPECT_EQ(describe(SaveSupplyFile(path, "05.03.2026", two_rows(), seen)), describe(expected));
    if (situation.status == SaveStatus::Saved) {
      EXPECT_EQ(box.read("Tabletten.ini"), kTwoRowsFile);
      EXPECT_EQ(box.listing(), "Tabletten.ini ");
      continue;
    }
    EXPECT_TRUE(box.read("Tabletten.ini") == left) << "the file was changed";
    EXPECT_EQ(box.listing(), listing);

    SaveResult const over_anything = SaveSupplyFile(path, "05.03.2026", two_rows(), std::nullopt);
    if (situation.status == SaveStatus::Failed) {
      EXPECT_EQ(describe(over_anything), describe(expected));
      EXPECT_TRUE(box.read("Tabletten.ini") == left) << "the file was changed";
    } else {
      EXPECT_EQ(describe(over_anything), "Saved, " + describe(FileSnapshot::of_contents(kTwoRowsFile)));
      EXPECT_EQ(box.read("Tabletten.ini"), kTwoRowsFile);
    }
    EXPECT_EQ(box.listing(), "Tabletten.ini ");
  }
}

// A line break in a value would start a line of its own in the file; such a save is refused
// whole. Rows without a name are not written, so what they hold does not matter.
TEST(SaveSupplyFile, refuses_a_value_holding_a_line_break_and_writes_nothing) {
  struct LineBreak {
    char const* where;
    std::function<void(SavedValues&, std::string&)> put;
  };
  std::vector<LineBreak> const cases = {
      {"LF in a name", [](SavedValues& values, std::string&) { values.at(1, RowField::Medikament) = "Blutdruck\n"; }},
      {"CR in a dose", [](SavedValues& values, std::string&) { values.at(3, RowField::Einnahme) = "1\rtgl."; }},
      {"CR LF in the stock of row 10",
       [](SavedValues& values, std::string&) {
         values.at(10, RowField::Medikament) = "Zehn";
         values.at(10, RowField::Vorrat) = "\r\n10";
       }},
      {"LF in the date", [](SavedValues&, std::string& date) { date = "05.03.2026\n"; }},
  };
  for (LineBreak const& line_break : cases) {
    SCOPED_TRACE(line_break.where);
    Sandbox box;
    box.write("Tabletten.ini", "LetztesDatum=01.03.2026\n");
    SavedValues values = two_rows();
    std::string date = "05.03.2026";
    line_break.put(values, date);
    EXPECT_EQ(supply_file_text(date, values), std::nullopt);
    SaveResult const saved = SaveSupplyFile(box.path("Tabletten.ini"), date, values, std::nullopt);
    EXPECT_EQ(describe(saved), "Failed: " + box.path("Tabletten.ini") + ": Ein Wert enthält einen Zeilenumbruch");
    EXPECT_EQ(box.read("Tabletten.ini"), "LetztesDatum=01.03.2026\n");
    EXPECT_EQ(box.listing(), "Tabletten.ini ");
  }

  Sandbox box;
  SavedValues values = two_rows();
  values.at(2, RowField::Einnahme) = "1\ntgl.";
  SaveResult const saved = SaveSupplyFile(box.path("Tabletten.ini"), "05.03.2026", values, std::nullopt);
  ASSERT_TRUE(saved.ok()) << saved.error;
  EXPECT_EQ(box.read("Tabletten.ini"), kTwoRowsFile);
}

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

// A descriptor closes what it holds once; holding nothing, it has nothing to close and no error
// to report.
TEST(FileDescriptor, closes_what_it_holds_once_and_nothing_when_it_holds_nothing) {
  auto [read_end, write_end] = testing_support::make_pipe();
  EXPECT_TRUE(write_end.close());
  EXPECT_FALSE(write_end.valid());
  char byte = 0;
  EXPECT_EQ(::read(read_end.get(), &byte, 1), 0) << "the pipe's write end is still open";
  errno = 0;
  EXPECT_TRUE(write_end.close());
  EXPECT_TRUE(FileDescriptor().close());
  EXPECT_EQ(errno, 0);
}

// A reading or a save waits for another process holding the file's lock, but 2 s at most: a
// program that holds it for long (10 s here) does not hold the window with it. A shared hold,
// another reading's, keeps out saves only.
TEST(SupplyFileLock, another_holder_keeps_a_reading_or_a_save_waiting_two_seconds_at_most) {
  using namespace std::chrono_literals;
  std::string const in_use = "Tabletten.ini wird gerade von einem anderen Programm benutzt";
  struct Case {
    char const* what;
    LockHolder::Kind kind;
    std::chrono::milliseconds hold;
    bool saves;
    bool reads;
  };
  std::vector<Case> const cases = {
      {"exclusive for 10 s", LockHolder::Kind::Exclusive, 10s, false, false},
      {"shared for 10 s", LockHolder::Kind::Shared, 10s, false, true},
      {"exclusive for 0.3 s", LockHolder::Kind::Exclusive, 300ms, true, true},
  };
  for (auto const& [what, kind, hold, saves, reads] : cases) {
    SCOPED_TRACE(what);
    Sandbox box;
    std::string const path = box.path("Tabletten.ini");
    box.write("Tabletten.ini", kTwoRowsFile);
    LockHolder held(path, kind, hold);
    ASSERT_TRUE(held.holding());

    auto start = std::chrono::steady_clock::now();
    SaveResult const saved = SaveSupplyFile(path, "06.03.2026", SavedValues{}, std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    EXPECT_EQ(describe(saved), saves ? "Saved, " + describe(FileSnapshot::of_contents("LetztesDatum=06.03.2026\n"))
                                     : "Failed: " + path + ": " + in_use);
    std::string const now = box.read("Tabletten.ini");
    EXPECT_EQ(now, saves ? "LetztesDatum=06.03.2026\n" : std::string(kTwoRowsFile));
    EXPECT_EQ(box.listing(), "Tabletten.ini ");

    start = std::chrono::steady_clock::now();
    SavedValues values = two_rows();
    LoadResult const loaded = LoadSupplyFile(path, values);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    EXPECT_EQ(describe(loaded),
              reads ? "Loaded, " + describe(FileSnapshot::of_contents(now)) : "Unreadable: " + in_use + ", Unreadable");
    EXPECT_EQ(values, reads ? parse(now) : two_rows());

    // Once the other process lets go, a save goes ahead.
    held.let_go();
    EXPECT_TRUE(SaveSupplyFile(path, "07.03.2026", two_rows(), std::nullopt).ok());
  }
}

TEST(SupplyFilePath, joins_directory_and_name) {
  EXPECT_EQ(supply_file_path("/opt/t/"), "/opt/t/Tabletten.ini");
  EXPECT_EQ(supply_file_path(""), "Tabletten.ini");
}

TEST(TextDecoding, keeps_utf8_and_reads_every_other_byte_as_windows_1252) {
  using namespace std::string_view_literals;
  struct Case {
    std::string_view input;
    bool valid;
    std::string_view shown;
  };
  Case const cases[] = {
      {""sv, true, ""sv},
      {"Blutdruck 5 mg"sv, true, "Blutdruck 5 mg"sv},
      {"a\0b"sv, true, "a\0b"sv},
      {"Blutdruck ½ mg, Schilddrüse 50 µg"sv, true, "Blutdruck ½ mg, Schilddrüse 50 µg"sv},
      {"\xF0\x9F\x92\x8A"sv, true, "\xF0\x9F\x92\x8A"sv},  // U+1F48A, four bytes
      // The edges of the well-formed ranges.
      {"\xC2\x80 \xE0\xA0\x80 \xED\x9F\xBF \xEE\x80\x80 \xF0\x90\x80\x80 \xF4\x8F\xBF\xBF"sv, true,
       "\xC2\x80 \xE0\xA0\x80 \xED\x9F\xBF \xEE\x80\x80 \xF0\x90\x80\x80 \xF4\x8F\xBF\xBF"sv},
      // A dose typed in a Windows editor.
      {"\xBD tgl."sv, false, "½ tgl."sv},
      {"M\xFC"
       "ller \x80 5"sv,
       false, "Müller € 5"sv},
      // UTF-8 and Windows-1252 on one line: each byte on its own.
      {"M\xC3\xBC"
       "ller \xFC"sv,
       false, "Müller ü"sv},
      {"\xBC tgl. \xC2\xBD tgl."sv, false, "¼ tgl. ½ tgl."sv},
      // Unassigned in Windows-1252.
      {"\x81\x8D\x8F\x90\x9D"sv, false, "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"sv},
      // Cut short at the end, and before a well-formed sequence.
      {"Ma\xC3"sv, false, "MaÃ"sv},
      {"\xF0\x9F\x92"sv, false, "ðŸ’"sv},
      {"\xE2\x82\xC3\xBC"sv, false, "â‚ü"sv},
      {"\xC3\x28"sv, false, "Ã("sv},
      // Overlong forms of "/", of U+007F and of U+0000.
      {"\xC0\xAF \xE0\x80\xAF \xC1\xBF \xF0\x80\x80\x80"sv, false, "À¯ à€¯ Á¿ ð€€€"sv},
      // Surrogate halves, U+D800 and U+DFFF.
      {"\xED\xA0\x80 \xED\xBF\xBF"sv, false, "í\u00A0€ í¿¿"sv},
      // Past U+10FFFF and bytes that start nothing.
      {"\xF4\x90\x80\x80 \xF5\x80 \xFF \xBF"sv, false, "ô\uFFFD€€ õ€ ÿ ¿"sv},
  };
  for (auto const& [input, valid, shown] : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(input)));
    EXPECT_EQ(is_valid_utf8(input), valid);
    std::string const result = decode_file_text(input);
    EXPECT_EQ(result, shown);
    EXPECT_TRUE(is_valid_utf8(result));
    EXPECT_EQ(decode_file_text(result), result);
    if (valid) {
      EXPECT_EQ(result, input);
    }
  }
}

}  // namespace
