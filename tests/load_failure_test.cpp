/*
 * Checks the text that load_failure_text builds from a load result, a path and the kind of reader.
 * A table pairs the three load statuses with the three readers, and a loop builds a LoadResult for
 * each row and compares the whole text, line breaks included.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program/LoadFailure.h"

namespace {

using program::FailureReader;
using storage::LoadStatus;

// Each reader lays the same failure out its own way; the path is shown as the caller gives it,
// and only the terminal puts it on the first line.
TEST(LoadFailure, each_reader_gets_its_own_layout_of_the_same_failure) {
  struct Case {
    LoadStatus status;
    FailureReader reader;
    std::string expected;
  };
  // The path contains spaces and an ampersand, which must come out unchanged, in the notification
  // too. The window leaves the path out when the file is missing, and a successful load gives an
  // empty text for all readers.
  std::vector<Case> const cases = {
      {LoadStatus::Missing, FailureReader::Window, "Tabletten.ini nicht gefunden\nBitte Daten eingeben und speichern"},
      {LoadStatus::Missing, FailureReader::Terminal, "Tabletten.ini nicht gefunden: /x & y/Tabletten.ini"},
      {LoadStatus::Missing, FailureReader::Notification,
       "Tabletten.ini nicht gefunden:\n/x & y/Tabletten.ini\nBitte das Programm öffnen und die Vorräte speichern."},
      {LoadStatus::Unreadable, FailureReader::Window,
       "Tabletten.ini kann nicht gelesen werden:\n/x & y/Tabletten.ini: Keine Berechtigung"},
      {LoadStatus::Unreadable, FailureReader::Terminal,
       "Tabletten.ini kann nicht gelesen werden: /x & y/Tabletten.ini: Keine Berechtigung"},
      {LoadStatus::Unreadable, FailureReader::Notification,
       "Tabletten.ini kann nicht gelesen werden:\n/x & y/Tabletten.ini: Keine Berechtigung"},
      {LoadStatus::Loaded, FailureReader::Window, ""},
      {LoadStatus::Loaded, FailureReader::Terminal, ""},
      {LoadStatus::Loaded, FailureReader::Notification, ""},
  };
  for (Case const& c : cases) {
    storage::LoadResult loaded;
    loaded.status = c.status;
    // Only an unreadable file carries a reason, which the expected texts show after the path and a
    // colon.
    loaded.reason = c.status == LoadStatus::Unreadable ? "Keine Berechtigung" : "";
    EXPECT_EQ(program::load_failure_text(loaded, "/x & y/Tabletten.ini", c.reader), c.expected)
        << static_cast<int>(c.status) << ' ' << static_cast<int>(c.reader);
  }
}

}  // namespace
