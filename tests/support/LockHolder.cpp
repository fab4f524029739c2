#include "support/LockHolder.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <utility>

#include "support/Pipe.h"

namespace testing_support {

LockHolder::LockHolder(std::string const& path, Kind kind, std::chrono::milliseconds at_most) {
  auto [ready, ready_end] = make_pipe();
  auto [release, release_end] = make_pipe();
  pid_t const pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    release_end.close();
    storage::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC));
    int const operation = kind == Kind::Exclusive ? LOCK_EX : LOCK_SH;
    if (!file.valid() || ::flock(file.get(), operation) != 0 || ::write(ready_end.get(), "+", 1) != 1) ::_exit(1);
    // Let go when told, when the test's process ends, or when the time is up.
    pollfd let_go{release.get(), POLLIN, 0};
    ::poll(&let_go, 1, static_cast<int>(at_most.count()));
    ::_exit(0);
  }
  holder_.emplace(pid);
  release_ = std::move(release_end);
  ready_end.close();
  char byte = 0;
  holding_ = ::read(ready.get(), &byte, 1) == 1;
}

bool LockHolder::let_go() {
  release_.close();
  if (!holder_) return false;
  int const status = holder_->wait();
  return holding_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace testing_support
