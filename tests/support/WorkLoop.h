#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "storage/FileDescriptor.h"
#include "support/ChildProcess.h"

namespace testing_support {

// A helper program that works in a loop (saves, appends), its standard output on a pipe: it
// writes "ready" and a line end once it has begun, then "+" after each piece of work done.
struct WorkLoop {
  ChildProcess process;
  storage::FileDescriptor output;
  bool ready = false;  // whether it said it has begun

  // Waits until `count` more pieces of work are done and returns how long the last took;
  // nothing if the process ends first.
  std::optional<std::chrono::microseconds> wait_for(unsigned count) const;
};

// Starts `program` with `arguments` and returns once it said it is ready, or has ended.
WorkLoop start_work_loop(std::string const& program, std::vector<std::string> const& arguments);

}  // namespace testing_support
