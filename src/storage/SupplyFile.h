#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "storage/FileState.h"
#include "storage/SavedValues.h"
#include "supply/SupplyFileName.h"

namespace storage {

using supply::kSupplyFileName;

// The supply file's path in `directory`, which is empty or ends with its separator.
std::string supply_file_path(std::string_view directory);

// What was found at the supply file's path when it was last read or written, so a save can
// tell whether anyone else has changed it since.
struct FileSnapshot {
  FileState::Kind kind = FileState::Kind::Missing;
  std::string digest;  // SHA-256 of the bytes, when Read

  static FileSnapshot of_contents(std::string_view bytes);
  // The snapshot of a file in `state`, whose bytes, when Read, are `bytes`.
  static FileSnapshot of(FileState const& state, std::string_view bytes);
  bool operator==(FileSnapshot const&) const = default;
};

struct LoadResult {
  // Read: opened and read to its end; Missing: does not exist; Unreadable: exists but cannot be
  // read (no permission, not a regular file, too large, a read error, a NUL byte, broken UTF-16).
  FileState file = FileState::read();
  FileSnapshot snapshot;
  KeysFound keys_found;
};

// Reads the file into `values`, which then hold exactly what it says: a key it lacks is empty.
// Missing or Unreadable leave `values` as they were. Its bytes become text as file_text
// (TextDecoding.h) says, and the text becomes values as SupplyFileParser (SupplyFileFormat.h)
// says; what open_regular_file (FileAccess.h) does not open is Unreadable. Reads under a shared
// flock, so a save is never seen half done; a process holding the file for longer than
// file_access::kLockWait makes it Unreadable, with file_access::in_use_reason().
[[nodiscard]] LoadResult LoadSupplyFile(std::string const& path, SavedValues& values);

enum class SaveStatus {
  Saved,    // the new content is in place
  Failed,   // nothing was changed; `error` says why
  Changed,  // the file is not what the caller last saw; nothing was changed
};

// How the file differs from what the caller last saw.
enum class FileChange {
  Modified,     // other bytes
  Created,      // it was missing and now exists
  Removed,      // it was there and is gone
  NowReadable,  // it could not be read and now can
};

// How `now` differs from `expected`; nothing when it is the same file.
std::optional<FileChange> change_between(FileSnapshot const& expected, FileSnapshot const& now);

// The file at `path` as it is now, read at once without its lock (which a save itself waits for):
// what a save or a restore is about to replace, for the history to keep. A caller keeps the bytes
// only where their snapshot is that of the file the save replaced.
struct FileNow {
  FileState::Kind kind = FileState::Kind::Missing;
  std::string bytes;  // when Read

  [[nodiscard]] FileSnapshot snapshot() const;
  [[nodiscard]] std::optional<std::string> contents() const;  // nothing unless Read
};
FileNow file_now(std::string const& path);

struct SaveResult {
  SaveStatus status = SaveStatus::Saved;
  std::string error;     // Failed: the path, ": " and a German reason
  FileChange change{};   // Changed: how
  FileSnapshot written;  // Saved: the file as it is now
  [[nodiscard]] bool ok() const { return status == SaveStatus::Saved; }
};

// Writes the file anew from the save date and the row texts (supply_file_text, which refuses a
// value holding a line break), but only over what `expected` says was there (nullopt: over
// whatever is there now, except a file that cannot be read).
//
// A symbolic link is followed to its target, which must be a regular file with a write bit. The
// target is replaced in one step where it can be (replace_atomically), otherwise written in place
// (write_in_place); FileReplacement.h says what each keeps of the file and what a kill leaves.
// Saves by several processes take turns on the file, holding its exclusive flock while they write
// (file_access::lock_current_file, which also refuses a file LoadSupplyFile cannot read, with its
// reason); a save that cannot have it within file_access::kLockWait fails with
// file_access::in_use_reason().
[[nodiscard]] SaveResult SaveSupplyFile(std::string const& path, std::string_view save_date, SavedValues const& values,
                                        std::optional<FileSnapshot> const& expected);

// Puts exactly `bytes` at the file's path, or removes the file where `bytes` is nullopt, as a take-back of a save
// restores what was there before it: with the lock, the replacement and the check of `expected` that
// SaveSupplyFile has, and Changed where the file is not what `expected` says. Removing a missing file is done.
[[nodiscard]] SaveResult restore_supply_file(std::string const& path, std::optional<std::string> const& bytes,
                                             std::optional<FileSnapshot> const& expected);

}  // namespace storage
