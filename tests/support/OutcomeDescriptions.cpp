#include "support/OutcomeDescriptions.h"

#include "support/FileBytes.h"

namespace testing_support {

std::string describe(storage::FileSnapshot const& snapshot) {
  switch (snapshot.kind) {
    case storage::FileState::Kind::Missing: return "Missing";
    case storage::FileState::Kind::Unreadable: return "Unreadable";
    case storage::FileState::Kind::Read: break;
  }
  return "Contents " + hex(snapshot.digest);
}

std::string describe(storage::LoadResult const& loaded) {
  std::string text;
  switch (loaded.file.kind) {
    case storage::FileState::Kind::Read: text = "Loaded"; break;
    case storage::FileState::Kind::Missing: text = "Missing"; break;
    case storage::FileState::Kind::Unreadable: text = "Unreadable"; break;
  }
  if (!loaded.file.reason.empty()) text += ": " + loaded.file.reason;
  return text + ", " + describe(loaded.snapshot);
}

std::string describe(storage::SaveResult const& saved) {
  switch (saved.status) {
    case storage::SaveStatus::Saved: return "Saved, " + describe(saved.written);
    case storage::SaveStatus::Failed: return "Failed: " + saved.error;
    case storage::SaveStatus::Changed: break;
  }
  switch (saved.change) {
    case storage::FileChange::Modified: return "Changed: Modified";
    case storage::FileChange::Created: return "Changed: Created";
    case storage::FileChange::Removed: return "Changed: Removed";
    case storage::FileChange::NowReadable: return "Changed: NowReadable";
  }
  return "Changed: ?";
}

}  // namespace testing_support
