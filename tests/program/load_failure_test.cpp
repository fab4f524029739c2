#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program/LoadFailure.h"

namespace {

using program::FailureReader;
using Kind = storage::FileState::Kind;

// Each reader lays the same failure out its own way; the path is shown as the caller gives it,
// and only the terminal puts it on the first line.
TEST(LoadFailure, each_reader_gets_its_own_layout_of_the_same_failure) {
  struct Case {
    Kind kind;
    FailureReader reader;
    std::string expected;
  };
  std::vector<Case> const cases = {
      {Kind::Missing, FailureReader::Window, "Tabletten.ini nicht gefunden\nBitte Daten eingeben und speichern"},
      {Kind::Missing, FailureReader::Terminal, "Tabletten.ini nicht gefunden: /x & y/Tabletten.ini"},
      {Kind::Missing, FailureReader::Notification,
       "Tabletten.ini nicht gefunden:\n/x & y/Tabletten.ini\nBitte das Programm öffnen und die Vorräte speichern."},
      {Kind::Unreadable, FailureReader::Window,
       "Tabletten.ini kann nicht gelesen werden:\n/x & y/Tabletten.ini: Keine Berechtigung"},
      {Kind::Unreadable, FailureReader::Terminal,
       "Tabletten.ini kann nicht gelesen werden: /x & y/Tabletten.ini: Keine Berechtigung"},
      {Kind::Unreadable, FailureReader::Notification,
       "Tabletten.ini kann nicht gelesen werden:\n/x & y/Tabletten.ini: Keine Berechtigung"},
      {Kind::Read, FailureReader::Window, ""},
      {Kind::Read, FailureReader::Terminal, ""},
      {Kind::Read, FailureReader::Notification, ""},
  };
  for (Case const& c : cases) {
    storage::LoadResult loaded;
    loaded.file.kind = c.kind;
    loaded.file.reason = c.kind == Kind::Unreadable ? "Keine Berechtigung" : "";
    EXPECT_EQ(program::load_failure_text(loaded, "/x & y/Tabletten.ini", c.reader), c.expected)
        << static_cast<int>(c.kind) << ' ' << static_cast<int>(c.reader);
  }
}

}  // namespace
