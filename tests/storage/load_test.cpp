// Reading the supply file: what it holds, how its bytes are decoded, and what cannot be read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bitset>
#include <optional>
#include <string>
#include <vector>

#include "SupplyFileSamples.h"
#include "storage/SupplyFile.h"
#include "storage/SupplyKeys.h"
#include "support/OutcomeDescriptions.h"
#include "support/RunInChild.h"
#include "support/Sandbox.h"

namespace {

using namespace storage;
using storage_samples::fixture;
using storage_samples::kTwoRowsFile;
using storage_samples::parse;
using storage_samples::two_rows;
using testing_support::ChildUser;
using testing_support::describe;
using testing_support::run_in_child;
using testing_support::Sandbox;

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
  ASSERT_EQ(loaded.file.kind, FileState::Kind::Read) << loaded.file.reason;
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
  ASSERT_EQ(loaded.file.kind, FileState::Kind::Read) << loaded.file.reason;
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
    FileState::Kind kind;
  };
  std::vector<Case> const cases = {
      {"an empty file", "", FileState::Kind::Read},
      {"row 3 removed", "LetztesDatum=05.03.2026\nMedikament1=Blutdruck 5 mg\nEinnahme1=1 tgl.\nVorrat1=42\n",
       FileState::Kind::Read},
      {"the date removed", std::string(kTwoRowsFile.substr(kTwoRowsFile.find('\n') + 1)), FileState::Kind::Read},
      {"another row only", "LetztesDatum=06.03.2026\nMedikament2=Eisen\nEinnahme2=2 tgl.\nVorrat2=8\n",
       FileState::Kind::Read},
      {"the stock of row 1 removed", "LetztesDatum=05.03.2026\nMedikament1=Blutdruck 5 mg\nEinnahme1=1 tgl.\n",
       FileState::Kind::Read},
      {"no file", std::nullopt, FileState::Kind::Missing},
      {"a directory", std::nullopt, FileState::Kind::Unreadable},
      {"a NUL byte", std::string(kTwoRowsFile) + "Vorrat3=1" + '\0' + "5\n", FileState::Kind::Unreadable},
  };
  SavedValues before = two_rows();
  before.LetztesDatum() = "04.03.2026";
  before.at(10, RowField::Medikament) = "Zehn";
  for (auto const& [what, content, kind] : cases) {
    SCOPED_TRACE(what);
    Sandbox box;
    if (content) box.write("Tabletten.ini", *content);
    if (kind == FileState::Kind::Unreadable && !content) {
      ASSERT_EQ(::mkdir(box.path("Tabletten.ini").c_str(), 0755), 0);
    }
    SavedValues values = before;
    EXPECT_EQ(LoadSupplyFile(box.path("Tabletten.ini"), values).file.kind, kind);
    EXPECT_EQ(values, kind == FileState::Kind::Read ? parse(*content) : before);
  }
}

// Doses typed by hand into the file are read as the list entries they mean, after the bytes
// are decoded; any other text, and every other key's value, stays as it is written.
TEST(LoadSupplyFile, reads_a_hand_written_dose_as_the_entry_it_means) {
  Sandbox box;
  box.write("Tabletten.ini",
            "LetztesDatum=1 Tgl\nEinnahme1=1 Tgl \nEinnahme2=\t1/2 tgl\nEinnahme3=\xBD TGL.\nEinnahme4=5 tgl.\n"
            "Einnahme5=1 tgl.x\nEinnahme6=\nMedikament7= 1 Tgl \nEinnahme7=W\xC4HLEN\nVorrat7=1 tgl\r\n"
            "Einnahme8=1/4 tgl.\n");
  SavedValues values;
  ASSERT_EQ(LoadSupplyFile(box.path("Tabletten.ini"), values).file.kind, FileState::Kind::Read);
  std::vector<std::string> doses;
  for (int row = 1; row <= 8; ++row) doses.push_back(values.at(row, RowField::Einnahme));
  EXPECT_EQ(doses,
            (std::vector<std::string>{"1 tgl.", "½ tgl.", "½ tgl.", "5 tgl.", "1 tgl.x", "", "wählen", "¼ tgl."}));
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
  ASSERT_EQ(twin_loaded.file.kind, FileState::Kind::Read) << twin_loaded.file.reason;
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

}  // namespace
