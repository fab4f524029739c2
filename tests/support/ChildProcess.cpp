#include "support/ChildProcess.h"

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>

namespace testing_support {

ChildProcess::~ChildProcess() {
  if (!reaped_) kill();
}

int ChildProcess::wait() {
  while (!reaped_) {
    if (::waitpid(pid_, &status_, 0) == pid_ || errno != EINTR) reaped_ = true;
  }
  return status_;
}

bool ChildProcess::ended() {
  if (!reaped_ && ::waitpid(pid_, &status_, WNOHANG) == pid_) reaped_ = true;
  return reaped_;
}

int ChildProcess::kill() {
  if (!reaped_) ::kill(pid_, SIGKILL);
  return wait();
}

}  // namespace testing_support
