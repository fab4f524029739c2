#pragma once

#include <string>
#include <string_view>

#include "storage/SupplyFile.h"

namespace program {

// Where a supply file that could not be read is told of; each lays the text out its own way.
enum class FailureReader {
  Window,        // a message box
  Terminal,      // one line on stderr
  Notification,  // the reminder's notification, at login
};

// Why the supply file at `path` could not be read, for `reader`, without a line end at its end;
// empty when it was read. The caller passes `path` as its reader is to see it.
std::string load_failure_text(storage::LoadResult const& loaded, std::string_view path, FailureReader reader);

}  // namespace program
