#include "support/WorkLoop.h"

#include <unistd.h>

#include <stdexcept>

#include "support/Pipe.h"

namespace testing_support {

std::optional<std::chrono::microseconds> WorkLoop::wait_for(unsigned count) const {
  auto last_mark = std::chrono::steady_clock::now();
  std::chrono::microseconds last{};
  char mark = 0;
  while (count > 0) {
    if (::read(output.get(), &mark, 1) != 1) return std::nullopt;
    if (mark != '+') continue;
    auto const now = std::chrono::steady_clock::now();
    last = std::chrono::duration_cast<std::chrono::microseconds>(now - last_mark);
    last_mark = now;
    --count;
  }
  return last;
}

WorkLoop start_work_loop(std::string const& program, std::vector<std::string> const& arguments) {
  Pipe pipe = make_pipe();
  std::vector<std::string> words = {program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t const pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::dup2(pipe.write_end.get(), STDOUT_FILENO);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  WorkLoop loop{ChildProcess(pid), std::move(pipe.read_end)};
  pipe.write_end.close();
  std::string said;
  char letter = 0;
  while (said != "ready\n" && ::read(loop.output.get(), &letter, 1) == 1) said += letter;
  loop.ready = said == "ready\n";
  return loop;
}

}  // namespace testing_support
