#include "support/RunInChild.h"

#include <grp.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <string_view>

#include "support/ChildProcess.h"
#include "support/Pipe.h"

namespace testing_support {
namespace {

// Far beyond what one load or save takes, even under the sanitizers.
constexpr std::chrono::seconds kChildDeadline{10};

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t const written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace

std::string run_in_child(std::function<std::string()> const& work, ChildUser user) {
  Pipe report = make_pipe();
  pid_t const pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (user == ChildUser::Ordinary && ::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kOrdinaryUserId) != 0 || ::setuid(kOrdinaryUserId) != 0)) {
      ::_exit(99);
    }
    write_all(report.write_end.get(), work());
    ::_exit(0);
  }
  ChildProcess child(pid);
  report.write_end.close();

  std::string text;
  auto const deadline = std::chrono::steady_clock::now() + kChildDeadline;
  for (;;) {
    auto const left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd readable{report.read_end.get(), POLLIN, 0};
    int const ready = left.count() > 0 ? ::poll(&readable, 1, static_cast<int>(left.count())) : 0;
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      child.kill();
      return "<still running after " + std::to_string(kChildDeadline.count()) + " s>";
    }
    char buffer[4096];
    ssize_t const length = ::read(report.read_end.get(), buffer, sizeof buffer);
    if (length < 0 && errno == EINTR) continue;
    if (length <= 0) break;
    text.append(buffer, static_cast<std::size_t>(length));
  }
  int const status = child.wait();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "<child ended with status " + std::to_string(status) + ">";
  return text;
}

}  // namespace testing_support
