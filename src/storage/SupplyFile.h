#pragma once

#include <bitset>
#include <cstddef>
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
  std::bitset<kSupplyKeys.size()> keys_found;  // the keys the file held, whatever their values
};

// Reads the file into `values`, which then hold exactly what it says: a key it lacks is empty.
// Missing or Unreadable leave `values` as they were. The last occurrence of a key wins; lines
// end at LF, CR or CR LF; a leading UTF-8 byte-order mark is skipped; other lines are ignored. A
// file beginning with a UTF-16 byte-order mark is read as UTF-16; a file holding a NUL byte is
// Unreadable. Values are valid UTF-8: each byte that is not part of a valid UTF-8 sequence is
// read as Windows-1252. A dose written by hand that means a dose-list entry is read as that
// entry (supply::dose_entry_for_file_text). Anything but a regular file of at most
// kMaxSupplyFileSize bytes is Unreadable and is not even opened, so nothing there can block.
// Reads under a shared flock, so a save is never seen half done; a process holding the file
// for more than 2 s makes it Unreadable, "wird gerade von einem anderen Programm benutzt".
LoadResult LoadSupplyFile(std::string const& path, SavedValues& values);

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

struct SaveResult {
  SaveStatus status = SaveStatus::Saved;
  std::string error;     // Failed: the path, ": " and a German reason
  FileChange change{};   // Changed: how
  FileSnapshot written;  // Saved: the file as it is now
  bool ok() const { return status == SaveStatus::Saved; }
};

// Writes the file anew from the save date and the row texts (supply_file_text), but only over
// what `expected` says was there (nullopt: over whatever is there now, except a file that cannot
// be read).
//
// A symbolic link is followed to its target, which must be a regular file with a write bit.
// The file keeps what it carries: owner, group, mode, ACL and extended attributes, and its hard
// links. It is replaced in one step where a new file can carry all of that; otherwise it is
// written in place, padded with line feeds to its old length before it is cut to the new one.
// Either way a kill leaves the old content or the whole new one (blank lines aside); in place
// that holds for files of up to a page (4 KiB). A value holding a line break is refused. Saves
// by several processes take turns on the file, holding its exclusive flock while they write; a
// save that cannot have it within 2 s fails, "wird gerade von einem anderen Programm benutzt".
// A file LoadSupplyFile cannot read (a NUL byte, broken UTF-16) is refused with its reason.
SaveResult SaveSupplyFile(std::string const& path, std::string_view save_date, SavedValues const& values,
                          std::optional<FileSnapshot> const& expected);

}  // namespace storage
