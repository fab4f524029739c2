#pragma once

#include <sys/stat.h>

namespace storage {

// Gives `new_file` everything the old file carries: owner and group, extended attributes (an
// ACL among them) and mode; attributes the new file has and the old one lacks are removed.
// False when any of it cannot be given.
[[nodiscard]] bool carry_over(int old_file, struct stat const& old_status, int new_file);

}  // namespace storage
