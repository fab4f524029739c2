// Reading the supply file whole, and saving it so that it stays what it was (owner, mode, ACL,
// extended attributes, hard and symbolic links), is never left half written, and is never
// written over a change that the window has not seen.
#include "storage/SupplyFile.h"

#include <glib.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <chrono>
#include <memory>
#include <optional>

#include "handles/GLibPtr.h"
#include "storage/DisplayPath.h"
#include "storage/FileAccess.h"
#include "storage/FileReplacement.h"
#include "storage/SupplyFileFormat.h"
#include "storage/SystemReason.h"
#include "storage/TextDecoding.h"

namespace storage {
namespace {

using file_access::CurrentFile;

constexpr char const* kLineBreakInValue = "Ein Wert enthält einen Zeilenumbruch";
constexpr char const* kWriteProtected = "Die Datei ist schreibgeschützt";

// The bytes of the file at `path` as one whole version: read under a shared lock, so that a
// save, which holds the exclusive one while it writes, is never seen half done.
struct ReadFile {
  LoadStatus status = LoadStatus::Loaded;
  std::string bytes;   // when Loaded
  std::string reason;  // when not
};

ReadFile read_whole_version(std::string const& path) {
  using file_access::OpenedFile;
  file_access::Deadline const deadline = std::chrono::steady_clock::now() + file_access::kLockWait;
  for (;;) {
    OpenedFile opened = file_access::open_regular_file(path);
    switch (opened.outcome) {
      case OpenedFile::Outcome::Missing: return {LoadStatus::Missing, {}, std::move(opened.reason)};
      case OpenedFile::Outcome::Unreadable: return {LoadStatus::Unreadable, {}, std::move(opened.reason)};
      case OpenedFile::Outcome::Opened: break;
    }
    if (int const error = file_access::lock_until(opened.file.get(), LOCK_SH, deadline); error != 0) {
      return {LoadStatus::Unreadable, {}, file_access::lock_failure_reason(error)};
    }
    // A save that replaced the file while we waited has put its whole new version at the name.
    struct stat now {};
    if (::stat(path.c_str(), &now) == 0 && !file_access::same_file(now, opened.status)) {
      if (std::chrono::steady_clock::now() >= deadline)
        return {LoadStatus::Unreadable, {}, file_access::in_use_reason()};
      continue;
    }
    ReadFile read;
    if (!file_access::read_whole(opened.file.get(), read.bytes, read.reason)) {
      return {LoadStatus::Unreadable, {}, std::move(read.reason)};
    }
    return read;
  }
}

FileSnapshot snapshot_of(CurrentFile const& current) {
  switch (current.state) {
    case CurrentFile::State::Missing: return {FileSnapshot::Kind::Missing, {}};
    case CurrentFile::State::Unreadable: return {FileSnapshot::Kind::Unreadable, {}};
    case CurrentFile::State::Contents: break;
  }
  return FileSnapshot::of_contents(current.bytes);
}

std::optional<FileChange> change_since(FileSnapshot const& expected, CurrentFile const& current) {
  FileSnapshot const now = snapshot_of(current);
  if (now == expected) return std::nullopt;
  if (now.kind == FileSnapshot::Kind::Missing) return FileChange::Removed;
  if (expected.kind == FileSnapshot::Kind::Missing) return FileChange::Created;
  if (expected.kind == FileSnapshot::Kind::Unreadable) return FileChange::NowReadable;
  return FileChange::Modified;
}

}  // namespace

FileSnapshot FileSnapshot::of_contents(std::string_view bytes) {
  handles::GFreePtr<gchar> const digest(
      g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<guchar const*>(bytes.data()), bytes.size()));
  return {Kind::Contents, digest.get()};
}

std::string supply_file_path(std::string_view directory) { return std::string(directory).append(kSupplyFileName); }

LoadResult LoadSupplyFile(std::string const& path, SavedValues& values) {
  ReadFile const read = read_whole_version(path);
  if (read.status != LoadStatus::Loaded) {
    auto const kind = read.status == LoadStatus::Missing ? FileSnapshot::Kind::Missing : FileSnapshot::Kind::Unreadable;
    return {read.status, read.reason, {kind, {}}, {}};
  }
  FileText const text = file_text(read.bytes);
  if (!text.readable) return {LoadStatus::Unreadable, text.reason, {FileSnapshot::Kind::Unreadable, {}}, {}};
  // A reading holds exactly the file: a key it lacks is empty.
  SavedValues file_values;
  SupplyFileParser parser(file_values);
  parser.feed(text.text);
  parser.finish();
  values = std::move(file_values);
  return {LoadStatus::Loaded, {}, FileSnapshot::of_contents(read.bytes), parser.keys_found()};
}

SaveResult SaveSupplyFile(std::string const& path, std::string_view save_date, SavedValues const& values,
                          std::optional<FileSnapshot> const& expected) {
  auto const failure = [&path](std::string_view reason) {
    return SaveResult{SaveStatus::Failed, display_path(path) + ": " + std::string(reason), {}, {}};
  };
  auto const system_failure = [&failure](int error) { return failure(system_reason(error)); };

  std::optional<std::string> const content = supply_file_text(save_date, values);
  if (!content) return failure(kLineBreakInValue);

  std::string target;
  int error = 0;
  if (!file_access::resolve_links(path, target, error)) return system_failure(error);

  file_access::Deadline const deadline = std::chrono::steady_clock::now() + file_access::kLockWait;
  for (;;) {
    CurrentFile const current = file_access::lock_current_file(target, deadline);
    if (current.state == CurrentFile::State::Unreadable) return failure(current.reason);
    if (expected) {
      if (auto const change = change_since(*expected, current)) return {SaveStatus::Changed, {}, *change, {}};
    }

    std::optional<WriteOutcome> outcome;
    if (current.state == CurrentFile::State::Missing) {
      outcome = create_new(target, *content, deadline);
      if (!outcome) {
        if (expected) return {SaveStatus::Changed, {}, FileChange::Created, {}};
        continue;  // created by someone else meanwhile: replace that one instead
      }
    } else {
      if ((current.status.st_mode & 0222) == 0) return failure(kWriteProtected);
      outcome = replace_atomically(target, current, *content, deadline);
      if (!outcome) outcome = write_in_place(target, current, *content);
    }
    if (!outcome->ok) return system_failure(outcome->error);
    return {SaveStatus::Saved, {}, {}, FileSnapshot::of_contents(*content)};
  }
}

}  // namespace storage
