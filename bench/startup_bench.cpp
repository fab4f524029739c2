// Start-up to the first paint of the filled window and peak resident memory, against a bare
// GTK 2 window with the same controls (medians of alternating runs), and the CPU the idle
// program uses over ten seconds. Needs a display:
//   xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" build/bench/startup_bench [RUNS]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

long long monotonic_ns() {
  std::timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// A copy of `program` in a fresh directory beside a filled supply file, as a user has it.
std::string installed_copy(fs::path const& program, fs::path const& directory) {
  fs::create_directories(directory);
  fs::copy_file(program, directory / program.filename(), fs::copy_options::overwrite_existing);
  fs::copy_file(FILLED_FILE, directory / "Tabletten.ini", fs::copy_options::overwrite_existing);
  return (directory / program.filename()).string();
}

pid_t start(std::string const& program, int* output) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) std::exit(1);
  pid_t const child = ::fork();
  if (child == 0) {
    ::dup2(pipe_ends[1], STDOUT_FILENO);
    ::close(pipe_ends[0]);
    ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipe_ends[1]);
  *output = pipe_ends[0];
  return child;
}

struct Run {
  double startup_ms;
  long peak_kib;
};

// One start of a first-paint program: from fork to the paint it reports, and its peak memory.
Run run_once(std::string const& program) {
  long long const started = monotonic_ns();
  int output = -1;
  pid_t const child = start(program, &output);
  std::string text;
  char buffer[64];
  ssize_t length = 0;
  while ((length = ::read(output, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(length));
  ::close(output);
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.empty()) {
    std::fprintf(stderr, "%s did not report its first paint\n", program.c_str());
    std::exit(1);
  }
  return {static_cast<double>(std::stoll(text) - started) / 1e6, usage.ru_maxrss};
}

template <typename T>
T median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// CPU seconds (user + system) a process has used so far.
double cpu_seconds(pid_t process) {
  std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
  std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::istringstream fields(content.substr(content.rfind(')') + 2));
  std::string field;
  unsigned long long user = 0;
  unsigned long long system = 0;
  for (int index = 3; fields >> field; ++index) {
    if (index == 14) user = std::stoull(field);
    if (index == 15) {
      system = std::stoull(field);
      break;
    }
  }
  return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

}  // namespace

int main(int argc, char** argv) {
  int const runs = argc > 1 ? std::max(10, std::atoi(argv[1])) : 15;
  fs::path const work = fs::temp_directory_path() / ("tabletten-startup-" + std::to_string(::getpid()));
  std::string const program = installed_copy(FIRST_PAINT_TABLETTEN, work / "program");
  std::string const baseline = installed_copy(FIRST_PAINT_BASELINE, work / "baseline");

  run_once(program);  // warm the caches for both alike
  run_once(baseline);
  std::vector<double> program_ms, baseline_ms;
  std::vector<long> program_kib, baseline_kib;
  for (int run = 0; run < runs; ++run) {
    Run const a = run_once(program);
    Run const b = run_once(baseline);
    program_ms.push_back(a.startup_ms);
    program_kib.push_back(a.peak_kib);
    baseline_ms.push_back(b.startup_ms);
    baseline_kib.push_back(b.peak_kib);
  }
  double const ms = median(program_ms);
  double const base_ms = median(baseline_ms);
  long const kib = median(program_kib);
  long const base_kib = median(baseline_kib);
  std::printf("runs each:                    %d\n", runs);
  std::printf("start-up to first paint:      %.1f ms, baseline %.1f ms, ratio %.3f (goal <= 1.10)\n", ms, base_ms,
              ms / base_ms);
  std::printf("peak resident memory:         %ld KiB, baseline %ld KiB, ratio %.3f (goal <= 1.10)\n", kib, base_kib,
              static_cast<double>(kib) / static_cast<double>(base_kib));

  // The real program, idle with its window open.
  std::string const idle_program = installed_copy(TABLETTEN, work / "idle");
  int output = -1;
  pid_t const child = start(idle_program, &output);
  std::this_thread::sleep_for(std::chrono::seconds(3));
  double const before = cpu_seconds(child);
  std::this_thread::sleep_for(std::chrono::seconds(10));
  double const after = cpu_seconds(child);
  ::kill(child, SIGTERM);
  ::waitpid(child, nullptr, 0);
  ::close(output);
  std::printf("CPU of the idle window, 10 s: %.2f s\n", after - before);
  fs::remove_all(work);
  return 0;
}
