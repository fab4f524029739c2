#pragma once

#include <sys/types.h>

#include <utility>

namespace testing_support {

// A started child process; one still running when this goes is killed and reaped, so a test
// that stops early leaves nothing behind.
class ChildProcess {
 public:
  explicit ChildProcess(pid_t pid) : pid_(pid) {}
  ~ChildProcess();
  ChildProcess(ChildProcess&& other) noexcept
      : pid_(other.pid_), reaped_(std::exchange(other.reaped_, true)), status_(other.status_) {}
  ChildProcess(ChildProcess const&) = delete;
  ChildProcess& operator=(ChildProcess const&) = delete;
  ChildProcess& operator=(ChildProcess&&) = delete;

  pid_t pid() const { return pid_; }
  // Waits for the end and returns the status as waitpid gives it.
  int wait();
  // True once the child has ended; then wait() returns at once.
  bool ended();
  // Kills with SIGKILL and returns the status.
  int kill();

 private:
  pid_t pid_;
  bool reaped_ = false;
  int status_ = 0;
};

}  // namespace testing_support
