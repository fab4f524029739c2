#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "storage/FileDescriptor.h"
#include "support/ChildProcess.h"

namespace testing_support {

// Another process holding an flock on the file at `path`, from construction until it is let go,
// until this goes, or until `at_most` has passed, whichever comes first. The constructor returns
// once the lock is held; holding() says whether it could be taken.
class LockHolder {
 public:
  enum class Kind { Exclusive, Shared };
  LockHolder(std::string const& path, Kind kind, std::chrono::milliseconds at_most = std::chrono::seconds{60});
  ~LockHolder() { let_go(); }
  LockHolder(LockHolder const&) = delete;
  LockHolder& operator=(LockHolder const&) = delete;

  bool holding() const { return holding_; }
  // Returns once the process has let go; true when it held the lock until then.
  bool let_go();

 private:
  storage::FileDescriptor release_;
  std::optional<ChildProcess> holder_;
  bool holding_ = false;
};

}  // namespace testing_support
