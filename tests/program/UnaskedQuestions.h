#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "program/SupplySession.h"

namespace testing_support {

// Questions a save must not ask: each one asked fails the test.
inline bool no_large_change_question(std::vector<program::LargeChange> const& changes) {
  ADD_FAILURE() << "large-change question about " << changes.size() << " rows";
  return false;
}
inline program::ChangeChoice no_change_question(program::FileChange /*change*/) {
  ADD_FAILURE() << "change question";
  return program::ChangeChoice::Cancel;
}

}  // namespace testing_support
