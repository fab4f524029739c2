// Start-up and peak resident memory against a bare GTK 2 window with the same controls, in
// alternating rounds, and the CPU the idle program uses over ten seconds. Start-up is taken two
// ways, each from fork: until the window is mapped, as the X server reports it to an onlooker,
// and until the first paint of the filled window, as the program reports it. The program itself
// and the bare window are also stopped as their window maps, to read their peak resident memory
// and their threads at that moment. Every program runs inside a private session bus of the
// benchmark's own, as in a desktop session, which always has one. Needs a display:
//   xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" build/bench/startup_bench [ROUNDS]
// With "memory" first, only the figures at the mapped window are taken:
//   build/bench/startup_bench memory [ROUNDS]
// With "mappings", the resident memory of one start of each, by mapping, as the window maps:
//   build/bench/startup_bench mappings
// Another build's programs are measured against the same bare window with
// --program=PATH and --first-paint=PATH (its tabletten and first_paint_tabletten);
// --no-bus runs them without a session bus. --supply=FILE opens another supply file than the
// filled one, and --history=FILE puts a history beside it (a row taken as needed reads it).
#include <X11/Xlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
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

double ms_since(long long start_ns, long long end_ns) { return static_cast<double>(end_ns - start_ns) / 1e6; }

// The supply file each copy opens, and a history beside it where one is given.
fs::path supply_file = FILLED_FILE;
fs::path history_file;

// A copy of `program` in a fresh directory beside a filled supply file, as a user has it.
std::string installed_copy(fs::path const& program, fs::path const& directory) {
  fs::create_directories(directory);
  fs::copy_file(program, directory / program.filename(), fs::copy_options::overwrite_existing);
  fs::copy_file(supply_file, directory / "Tabletten.ini", fs::copy_options::overwrite_existing);
  if (!history_file.empty()) {
    fs::copy_file(history_file, directory / "Tabletten-Verlauf.txt", fs::copy_options::overwrite_existing);
  }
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

// A session bus of its own, for the programs started while it lives: `dbus-daemon --session`,
// whose address goes to DBUS_SESSION_BUS_ADDRESS.
class PrivateSessionBus {
 public:
  PrivateSessionBus() {
    int address_pipe[2];
    if (::pipe(address_pipe) != 0) std::exit(1);
    daemon_ = ::fork();
    if (daemon_ == 0) {
      ::dup2(address_pipe[1], STDOUT_FILENO);
      ::close(address_pipe[0]);
      ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--print-address=1", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(address_pipe[1]);
    std::string address;
    char letter = 0;
    while (::read(address_pipe[0], &letter, 1) == 1 && letter != '\n') address += letter;
    ::close(address_pipe[0]);
    if (address.empty()) {
      std::fputs("startup_bench: dbus-daemon gave no address\n", stderr);
      std::exit(1);
    }
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  }
  ~PrivateSessionBus() {
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::kill(daemon_, SIGTERM);
    ::waitpid(daemon_, nullptr, 0);
  }
  PrivateSessionBus(PrivateSessionBus const&) = delete;
  PrivateSessionBus& operator=(PrivateSessionBus const&) = delete;

 private:
  pid_t daemon_ = -1;
};

// Watches the screen's top-level windows: a window a program maps is reported as the server
// maps it, whatever the program does meanwhile.
class MapWatch {
 public:
  MapWatch() : display_(XOpenDisplay(nullptr)) {
    if (display_ == nullptr) {
      std::fputs("startup_bench: no X display\n", stderr);
      std::exit(1);
    }
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    XSync(display_, False);
  }
  ~MapWatch() { XCloseDisplay(display_); }
  MapWatch(MapWatch const&) = delete;
  MapWatch& operator=(MapWatch const&) = delete;

  // Forgets what earlier programs did.
  void clear() {
    XSync(display_, False);
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
    }
  }

  // The monotonic time at which the next top-level window is mapped.
  long long next_map_ns() {
    for (;;) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == MapNotify) return monotonic_ns();
    }
  }

 private:
  Display* display_;
};

struct Run {
  double mapped_ms = 0;
  double painted_ms = 0;  // 0 for a program that reports no paint
  double cpu_ms = 0;      // user and system time until it ended
  long peak_kib = 0;
};

// One start: from fork to the mapped window, then either to the paint the program reports (it
// ends by itself) or, for the real program, ended right there.
Run run_once(std::string const& program, MapWatch& maps, bool reports_paint) {
  maps.clear();
  long long const started = monotonic_ns();
  int output = -1;
  pid_t const child = start(program, &output);
  Run run;
  run.mapped_ms = ms_since(started, maps.next_map_ns());
  if (!reports_paint) ::kill(child, SIGTERM);
  std::string text;
  char buffer[64];
  ssize_t length = 0;
  while ((length = ::read(output, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(length));
  ::close(output);
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  run.peak_kib = usage.ru_maxrss;
  auto const ms = [](timeval const& time) {
    return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_usec) / 1e3;
  };
  run.cpu_ms = ms(usage.ru_utime) + ms(usage.ru_stime);
  if (reports_paint) {
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.empty()) {
      std::fprintf(stderr, "%s did not report its first paint\n", program.c_str());
      std::exit(1);
    }
    run.painted_ms = ms_since(started, std::stoll(text));
  }
  return run;
}

// What /proc tells of a process stopped as its window maps: its peak resident memory so far
// (VmHWM) and its threads.
struct AtMap {
  double peak_kib = 0;
  double threads = 0;
};

// The resident memory of a process stopped as its window maps, by what is mapped: each file by
// its name, the anonymous memory by its kind ("[heap]", "[anon]", ...), largest first.
void print_resident_by_mapping(std::string const& program, MapWatch& maps) {
  maps.clear();
  int output = -1;
  pid_t const child = start(program, &output);
  maps.next_map_ns();
  ::kill(child, SIGSTOP);
  std::ifstream smaps("/proc/" + std::to_string(child) + "/smaps");
  std::vector<std::pair<std::string, long>> resident;
  std::string line;
  std::string name;
  long total = 0;
  while (std::getline(smaps, line)) {
    std::istringstream fields(line);
    std::string first;
    fields >> first;
    if (first.find('-') != std::string::npos && first.find(':') == std::string::npos) {
      std::string skipped;
      for (int field = 0; field < 4; ++field) fields >> skipped;
      std::getline(fields >> std::ws, name);
      if (name.empty()) name = "[anon]";
    } else if (first == "Rss:") {
      long kib = 0;
      fields >> kib;
      total += kib;
      auto const known =
          std::find_if(resident.begin(), resident.end(), [&](auto const& entry) { return entry.first == name; });
      if (known == resident.end()) {
        resident.emplace_back(name, kib);
      } else {
        known->second += kib;
      }
    }
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(output);
  std::sort(resident.begin(), resident.end(), [](auto const& a, auto const& b) { return a.second > b.second; });
  std::printf("%s: %ld KiB resident as its window maps\n", program.c_str(), total);
  for (auto const& [mapping, kib] : resident) {
    if (kib > 0) std::printf("  %7ld KiB  %s\n", kib, mapping.c_str());
  }
}

AtMap stopped_at_map(std::string const& program, MapWatch& maps) {
  maps.clear();
  int output = -1;
  pid_t const child = start(program, &output);
  maps.next_map_ns();
  ::kill(child, SIGSTOP);
  AtMap at;
  std::ifstream status("/proc/" + std::to_string(child) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:")) at.peak_kib = std::stod(line.substr(6));
    if (line.starts_with("Threads:")) at.threads = std::stod(line.substr(8));
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(output);
  return at;
}

// The median and the quartiles around it.
struct Spread {
  double low;
  double median;
  double high;
};

Spread spread(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  auto const at = [&](double fraction) {
    return values[static_cast<std::size_t>(std::lround(fraction * static_cast<double>(values.size() - 1)))];
  };
  return {at(0.25), at(0.5), at(0.75)};
}

// One figure against the baseline: both medians with their quartiles, the ratio of the
// medians, and the ratios of the rounds (each program against the baseline of its own round).
void report(char const* what, std::vector<double> const& program, std::vector<double> const& baseline,
            char const* unit) {
  std::vector<double> ratios;
  for (std::size_t round = 0; round < program.size(); ++round) ratios.push_back(program[round] / baseline[round]);
  Spread const ours = spread(program);
  Spread const base = spread(baseline);
  Spread const round_ratios = spread(ratios);
  std::printf("%s\n", what);
  std::printf("  program   %9.1f %s (quartiles %.1f to %.1f)\n", ours.median, unit, ours.low, ours.high);
  std::printf("  baseline  %9.1f %s (quartiles %.1f to %.1f)\n", base.median, unit, base.low, base.high);
  std::printf("  ratio of the medians %.3f; the rounds' ratios %.3f (quartiles %.3f to %.3f)\n",
              ours.median / base.median, round_ratios.median, round_ratios.low, round_ratios.high);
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

// The program itself and the bare window, each stopped as its window maps, in turns.
void report_at_map(int rounds, std::string const& program, std::string const& baseline, MapWatch& maps) {
  std::vector<double> program_kib, baseline_kib, program_threads, baseline_threads;
  for (int round = 0; round < rounds; ++round) {
    AtMap real, bare;
    if (round % 2 == 0) {
      real = stopped_at_map(program, maps);
      bare = stopped_at_map(baseline, maps);
    } else {
      bare = stopped_at_map(baseline, maps);
      real = stopped_at_map(program, maps);
    }
    program_kib.push_back(real.peak_kib);
    baseline_kib.push_back(bare.peak_kib);
    program_threads.push_back(real.threads);
    baseline_threads.push_back(bare.threads);
  }
  report("peak resident memory up to the mapped window, the program itself (no goal)", program_kib, baseline_kib,
         "KiB");
  report("threads as the window maps, the program itself", program_threads, baseline_threads, "threads");
}

int main(int argc, char** argv) {
  bool memory_only = false;
  bool by_mapping = false;
  bool with_bus = true;
  int rounds = 41;
  fs::path program_file = TABLETTEN;
  fs::path first_paint_file = FIRST_PAINT_TABLETTEN;
  for (int index = 1; index < argc; ++index) {
    std::string const argument = argv[index];
    if (argument == "memory") {
      memory_only = true;
    } else if (argument == "mappings") {
      by_mapping = true;
    } else if (argument == "--no-bus") {
      with_bus = false;
    } else if (argument.starts_with("--program=")) {
      program_file = argument.substr(10);
    } else if (argument.starts_with("--first-paint=")) {
      first_paint_file = argument.substr(14);
    } else if (argument.starts_with("--supply=")) {
      supply_file = argument.substr(9);
    } else if (argument.starts_with("--history=")) {
      history_file = argument.substr(10);
    } else {
      rounds = std::max(10, std::atoi(argument.c_str()));
    }
  }
  fs::path const work = fs::temp_directory_path() / ("tabletten-startup-" + std::to_string(::getpid()));
  std::string const program = installed_copy(program_file, work / "program");
  std::string const first_paint = installed_copy(first_paint_file, work / "first-paint");
  std::string const baseline = installed_copy(FIRST_PAINT_BASELINE, work / "baseline");
  std::optional<PrivateSessionBus> bus;
  if (with_bus) bus.emplace();
  std::printf("%s, %s\n", program_file.c_str(), with_bus ? "in a private session bus" : "without a session bus");
  MapWatch maps;
  if (by_mapping) {
    run_once(program, maps, false);
    run_once(baseline, maps, true);
    print_resident_by_mapping(program, maps);
    print_resident_by_mapping(baseline, maps);
    fs::remove_all(work);
    return 0;
  }
  if (memory_only) {
    run_once(program, maps, false);
    run_once(baseline, maps, true);
    report_at_map(rounds, program, baseline, maps);
    fs::remove_all(work);
    return 0;
  }

  // Warms the caches for all alike.
  run_once(program, maps, false);
  run_once(first_paint, maps, true);
  run_once(baseline, maps, true);
  std::vector<double> program_mapped, first_paint_ms, baseline_mapped, baseline_painted, program_kib, baseline_kib,
      program_cpu, baseline_cpu;
  for (int round = 0; round < rounds; ++round) {
    // Each takes every place in the order in turn: a start right after another program's end
    // may find the X server still tidying up after it.
    Run real, painted, bare;
    for (int turn = 0; turn < 3; ++turn) {
      switch ((round + turn) % 3) {
        case 0: real = run_once(program, maps, false); break;
        case 1: painted = run_once(first_paint, maps, true); break;
        default: bare = run_once(baseline, maps, true); break;
      }
    }
    program_mapped.push_back(real.mapped_ms);
    first_paint_ms.push_back(painted.painted_ms);
    program_kib.push_back(static_cast<double>(painted.peak_kib));
    program_cpu.push_back(painted.cpu_ms);
    baseline_mapped.push_back(bare.mapped_ms);
    baseline_painted.push_back(bare.painted_ms);
    baseline_kib.push_back(static_cast<double>(bare.peak_kib));
    baseline_cpu.push_back(bare.cpu_ms);
  }
  std::printf("rounds: %d, each the program, its first-paint build and the baseline, in turns\n", rounds);
  report("start-up to the mapped window (the program itself; goal: ratio at most 1.05)", program_mapped,
         baseline_mapped, "ms");
  report("start-up to the first paint of the filled window (goal: ratio at most 1.05)", first_paint_ms,
         baseline_painted, "ms");
  report("CPU time (user and system) up to the first paint", program_cpu, baseline_cpu, "ms");
  report("peak resident memory up to the first paint (goal: ratio at most 1.07)", program_kib, baseline_kib, "KiB");
  report_at_map(rounds, program, baseline, maps);

  // The real program, idle with its window open.
  int output = -1;
  pid_t const child = start(program, &output);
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
