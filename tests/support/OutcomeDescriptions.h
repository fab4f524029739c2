#pragma once

#include <string>

#include "storage/SupplyFile.h"

namespace testing_support {

// Outcomes in words, so a test compares them whole and a failure shows what happened:
// "Loaded, Contents <digest in hex>", "Unreadable: <reason>, Unreadable", "Saved, Contents <digest in hex>",
// "Failed: <error>", "Changed: Removed".
std::string describe(storage::FileSnapshot const& snapshot);
std::string describe(storage::LoadResult const& loaded);
std::string describe(storage::SaveResult const& saved);

}  // namespace testing_support
