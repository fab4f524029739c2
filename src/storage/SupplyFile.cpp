// Reading the supply file whole, and saving it so that it stays what it was (owner, mode, ACL,
// extended attributes, hard and symbolic links), is never left half written, and is never
// written over a change that the window has not seen.
#include "storage/SupplyFile.h"

#include <glib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
file_access::WholeFile read_whole_version(std::string const& path) {
  file_access::Deadline const deadline = std::chrono::steady_clock::now() + file_access::kLockWait;
  file_access::OpenedFile const opened = file_access::open_locked(
      path, [&path] { return file_access::open_regular_file(path); }, {LOCK_SH, true, file_access::in_use_reason()},
      deadline);
  if (!opened.state.is_read()) return {opened.state, {}};
  return file_access::read_whole(opened.file.get());
}

std::optional<FileChange> change_since(FileSnapshot const& expected, CurrentFile const& current) {
  return change_between(expected, FileSnapshot::of(current.state, current.bytes));
}

}  // namespace

std::optional<FileChange> change_between(FileSnapshot const& expected, FileSnapshot const& now) {
  if (now == expected) return std::nullopt;
  if (now.kind == FileState::Kind::Missing) return FileChange::Removed;
  if (expected.kind == FileState::Kind::Missing) return FileChange::Created;
  if (expected.kind == FileState::Kind::Unreadable) return FileChange::NowReadable;
  return FileChange::Modified;
}

FileSnapshot FileNow::snapshot() const {
  if (kind == FileState::Kind::Read) return FileSnapshot::of_contents(bytes);
  return {kind, {}};
}

std::optional<std::string> FileNow::contents() const {
  return kind == FileState::Kind::Read ? std::optional<std::string>(bytes) : std::nullopt;
}

FileNow file_now(std::string const& path) {
  file_access::OpenedFile opened = file_access::open_regular_file(path);
  if (!opened.state.is_read()) return {opened.state.kind, {}};
  file_access::WholeFile whole = file_access::read_whole(opened.file.get());
  if (!whole.state.is_read()) return {FileState::Kind::Unreadable, {}};
  return {FileState::Kind::Read, std::move(whole.bytes)};
}

FileSnapshot FileSnapshot::of_contents(std::string_view bytes) {
  handles::GFreePtr<gchar> const digest(
      g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<guchar const*>(bytes.data()), bytes.size()));
  return {FileState::Kind::Read, digest.get()};
}

FileSnapshot FileSnapshot::of(FileState const& state, std::string_view bytes) {
  if (state.is_read()) return of_contents(bytes);
  return {state.kind, {}};
}

std::string supply_file_path(std::string_view directory) { return std::string(directory).append(kSupplyFileName); }

LoadResult LoadSupplyFile(std::string const& path, SavedValues& values) {
  file_access::WholeFile const read = read_whole_version(path);
  if (!read.state.is_read()) return {read.state, FileSnapshot::of(read.state, {}), {}};
  FileText const text = file_text(read.bytes);
  if (!text.readable) {
    FileState const unreadable = FileState::unreadable(text.reason);
    return {unreadable, FileSnapshot::of(unreadable, {}), {}};
  }
  // A reading holds exactly the file: a key it lacks is empty.
  SavedValues file_values;
  SupplyFileParser parser(file_values);
  parser.feed(text.text);
  parser.finish();
  values = std::move(file_values);
  return {FileState::read(), FileSnapshot::of_contents(read.bytes), parser.keys_found()};
}

namespace {

// Puts `content` at the supply file's path, or removes the file where `content` is nullopt, as
// SaveSupplyFile says.
SaveResult put_supply_file(std::string const& path, std::optional<std::string_view> content,
                           std::optional<FileSnapshot> const& expected) {
  auto const failure = [&path](std::string_view reason) {
    return SaveResult{SaveStatus::Failed, display_path(path) + ": " + std::string(reason), {}, {}};
  };
  auto const system_failure = [&failure](int error) { return failure(system_reason(error)); };
  FileSnapshot const written = content ? FileSnapshot::of_contents(*content) : FileSnapshot{};

  file_access::LinkTarget const link = file_access::resolve_links(path);
  if (link.error != 0) return system_failure(link.error);
  std::string const& target = link.path;

  file_access::Deadline const deadline = std::chrono::steady_clock::now() + file_access::kLockWait;
  for (;;) {
    CurrentFile const current = file_access::lock_current_file(target, deadline);
    if (current.state.kind == FileState::Kind::Unreadable) return failure(current.state.reason);
    if (expected) {
      if (auto const change = change_since(*expected, current)) return {SaveStatus::Changed, {}, *change, {}};
    }

    std::optional<WriteOutcome> outcome;
    if (!content) {
      // The lock held on the file keeps every other save waiting until the name is gone.
      if (current.state.kind == FileState::Kind::Missing) return {SaveStatus::Saved, {}, {}, written};
      if ((current.status.st_mode & 0222) == 0) return failure(kWriteProtected);
      if (::unlink(target.c_str()) != 0) return system_failure(errno);
      outcome = WriteOutcome{};
    } else if (current.state.kind == FileState::Kind::Missing) {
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
    return {SaveStatus::Saved, {}, {}, written};
  }
}

}  // namespace

SaveResult SaveSupplyFile(std::string const& path, std::string_view save_date, SavedValues const& values,
                          std::optional<FileSnapshot> const& expected) {
  std::optional<std::string> const content = supply_file_text(save_date, values);
  if (!content) return {SaveStatus::Failed, display_path(path) + ": " + kLineBreakInValue, {}, {}};
  return put_supply_file(path, *content, expected);
}

SaveResult restore_supply_file(std::string const& path, std::optional<std::string> const& bytes,
                               std::optional<FileSnapshot> const& expected) {
  return put_supply_file(path, bytes ? std::optional<std::string_view>(*bytes) : std::nullopt, expected);
}

}  // namespace storage
