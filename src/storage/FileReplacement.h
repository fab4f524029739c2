#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "storage/FileAccess.h"

// The ways a save puts new content at its target. Each leaves the old content or the whole new
// one, and the file keeps what it carries: owner, group, mode, ACL and extended attributes, and
// its hard links.
namespace storage {

struct WriteOutcome {
  bool ok = true;
  int error = 0;  // the error number, when not ok
};

// Replaces the file in one step by a new one beside it that carries everything the old one did.
// nullopt when that cannot be done (hard links, a folder we may not write to, an owner or an
// attribute the new file cannot be given); then the caller writes in place.
std::optional<WriteOutcome> replace_atomically(std::string const& target, file_access::CurrentFile const& current,
                                               std::string_view content, file_access::Deadline deadline);

// Writes into the file itself. Padded with line feeds to the old length, the new content is put
// down with one write, which a kill cannot split within a page (4 KiB, far more than ten rows with
// common names take): a kill leaves the old content or the new one followed by blank lines.
// Longer content can be torn by a kill between its pages. Content longer than the old one has
// its room taken before a byte changes, so a full disk fails it untouched; a write or sync that
// fails puts back the old bytes, as well as the failing device allows.
WriteOutcome write_in_place(std::string const& target, file_access::CurrentFile const& current,
                            std::string_view content);

// Creates the file where there is none, with the mode the umask leaves of 0666, without ever
// replacing one that appears meanwhile. nullopt when another file took the name first.
std::optional<WriteOutcome> create_new(std::string const& target, std::string_view content,
                                       file_access::Deadline deadline);

}  // namespace storage
