#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace storage {

// Puts `bytes` at `path` as a new file of `mode` (less the umask), in one step: the new file is
// synced, renamed over the name and its folder synced, so a crash leaves the old file or the new
// one whole. The name itself is replaced, never written through: a link there goes, its target
// stays. Keeps no owner, mode, ACL or second hard link of the old file; FileReplacement.h does
// that for the supply file. 0 when done, else the error number.
[[nodiscard]] int write_whole_file(std::string const& path, std::string_view bytes, mode_t mode);

}  // namespace storage
