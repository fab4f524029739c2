#include "program/LoadFailure.h"

#include "supply/SupplyFileName.h"

namespace program {
namespace {

std::string not_found() { return supply::with_supply_file_name(" nicht gefunden"); }
std::string unreadable() { return supply::with_supply_file_name(" kann nicht gelesen werden"); }

std::string missing_text(std::string_view path, FailureReader reader) {
  switch (reader) {
    // The window itself is where the data are entered, so it tells what to do there.
    case FailureReader::Window: return not_found() + "\nBitte Daten eingeben und speichern";
    case FailureReader::Terminal: return not_found() + ": " + std::string(path);
    // Before the first save there is no file yet: the window makes it.
    case FailureReader::Notification:
      return not_found() + ":\n" + std::string(path) + "\nBitte das Programm öffnen und die Vorräte speichern.";
  }
  return {};
}

}  // namespace

std::string load_failure_text(storage::LoadResult const& loaded, std::string_view path, FailureReader reader) {
  switch (loaded.file.kind) {
    case storage::FileState::Kind::Read: return {};
    case storage::FileState::Kind::Missing: return missing_text(path, reader);
    case storage::FileState::Kind::Unreadable: {
      std::string const cause = std::string(path) + ": " + loaded.file.reason;
      if (reader == FailureReader::Terminal) return unreadable() + ": " + cause;
      return unreadable() + ":\n" + cause;
    }
  }
  return {};
}

}  // namespace program
