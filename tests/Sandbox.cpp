#include "Sandbox.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "storage/FileDescriptor.h"

namespace testing_support {
namespace {

// Far beyond what one load or save takes, even under the sanitizers.
constexpr std::chrono::seconds kChildDeadline{10};

// A write to a pipe may take only part of the bytes, so the view shrinks by what was taken until
// nothing is left. An interrupted write is tried again; another failure ends the loop.
void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t const written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace

Sandbox::Sandbox() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tabletten-test-XXXXXX").string();
  // mkdtemp replaces the X's inside pattern itself, so afterwards pattern holds the name of the
  // directory created.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  ::chmod(pattern.c_str(), 0777);  // open to the unprivileged child of permission tests
  dir_ = pattern + "/";
}

Sandbox::~Sandbox() {
  std::error_code ignored;
  // Make read-only leftovers removable again before removing them.
  for (auto const& entry : std::filesystem::recursive_directory_iterator(dir_, ignored)) {
    // The iterator enters a directory only when it advances, after this body has run, so a
    // directory closed to its owner is opened before the walk goes into it.
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ignored);
  }
  // The walk yields only what lies below dir_, so the directory itself needs its own call.
  std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(dir_, ignored);
}

void Sandbox::write(std::string_view name, std::string_view content) const {
  std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  // A failed open leaves the stream in a failed state and turns the write into a no-op, so this
  // one check covers both.
  if (!out) throw std::runtime_error("cannot write " + path(name));
}

std::string Sandbox::read(std::string_view name) const { return read_file(path(name)); }

// lstat does not follow links, so a symbolic link counts as existing even when its target is gone.
bool Sandbox::exists(std::string_view name) const {
  struct stat status {};
  return ::lstat(path(name).c_str(), &status) == 0;
}

// Each name is followed by a space, the last one too: files b and a give "a b ", and an empty
// directory gives an empty string.
std::string Sandbox::listing() const {
  std::vector<std::string> names;
  for (auto const& entry : std::filesystem::directory_iterator(dir_)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  std::string joined;
  for (auto const& name : names) joined += name + " ";
  return joined;
}

ScopedEnvironment::ScopedEnvironment(char const* name, char const* value) : name_(name) {
  // The old value is copied because setenv may invalidate the pointer from getenv. An unset
  // variable leaves previous_ empty, which the destructor tells apart from one set to an empty
  // text.
  if (char const* previous = std::getenv(name)) previous_ = previous;
  if (value != nullptr) {
    ::setenv(name, value, 1);
  } else {
    ::unsetenv(name);
  }
}

ScopedEnvironment::~ScopedEnvironment() {
  if (previous_) {
    ::setenv(name_.c_str(), previous_->c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

std::string read_file(std::string const& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

namespace {

std::string fixture_path(std::string const& name) { return std::string(FIXTURES_DIR) + "/" + name; }

std::map<std::string, std::string>& preloaded_fixtures() {
  static std::map<std::string, std::string> fixtures;
  return fixtures;
}

}  // namespace

std::string read_fixture(std::string const& name) {
  auto const& preloaded = preloaded_fixtures();
  if (auto const found = preloaded.find(name); found != preloaded.end()) return found->second;
  std::string const path = fixture_path(name);
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  if (in) content << in.rdbuf();
  // The test looks at in, not at content: inserting an empty file's buffer sets the fail bit on
  // content, and an empty fixture is still a valid one.
  if (!in || in.bad()) throw std::runtime_error("cannot read the fixture " + path);
  return content.str();
}

void preload_fixtures() {
  auto& preloaded = preloaded_fixtures();
  for (auto const& entry : std::filesystem::directory_iterator(FIXTURES_DIR)) {
    if (!entry.is_regular_file()) continue;
    std::string const name = entry.path().filename().string();
    // The right side is evaluated before the map entry is created, so read_fixture does not find a
    // fresh empty entry and reads the disk. On a second call it finds the stored text instead.
    preloaded[name] = read_fixture(name);
  }
}

std::string hex(std::string_view bytes) {
  std::string text;
  for (char const byte : bytes) {
    // Where char is signed, a byte from 0x80 up would be negative and give a negative index. As
    // unsigned, 0xE2 is 226: the high half 14 gives "e", the low half 2 gives "2".
    auto const value = static_cast<unsigned char>(byte);
    text += "0123456789abcdef"[value >> 4];
    text += "0123456789abcdef"[value & 0xF];
  }
  return text;
}

std::string describe(storage::FileSnapshot const& snapshot) {
  switch (snapshot.kind) {
    case storage::FileState::Kind::Missing: return "Missing";
    case storage::FileState::Kind::Unreadable: return "Unreadable";
    case storage::FileState::Kind::Read: break;
  }
  return "Contents " + hex(snapshot.digest);
}

std::string describe(storage::LoadResult const& loaded) {
  std::string text;
  switch (loaded.file.kind) {
    case storage::FileState::Kind::Read: text = "Loaded"; break;
    case storage::FileState::Kind::Missing: text = "Missing"; break;
    case storage::FileState::Kind::Unreadable: text = "Unreadable"; break;
  }
  if (!loaded.file.reason.empty()) text += ": " + loaded.file.reason;
  return text + ", " + describe(loaded.snapshot);
}

std::string describe(storage::SaveResult const& saved) {
  switch (saved.status) {
    case storage::SaveStatus::Saved: return "Saved, " + describe(saved.written);
    case storage::SaveStatus::Failed: return "Failed: " + saved.error;
    // Only a changed file goes on to the second switch, which names the kind of change.
    case storage::SaveStatus::Changed: break;
  }
  switch (saved.change) {
    case storage::FileChange::Modified: return "Changed: Modified";
    case storage::FileChange::Created: return "Changed: Created";
    case storage::FileChange::Removed: return "Changed: Removed";
    case storage::FileChange::NowReadable: return "Changed: NowReadable";
  }
  return "Changed: ?";
}

Pipe make_pipe() {
  int ends[2] = {-1, -1};
  // Close-on-exec does not act on a plain fork: a forked child keeps both ends, so users of the
  // pipe must close the ends whose closing carries meaning.
  if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  return {storage::FileDescriptor(ends[0]), storage::FileDescriptor(ends[1])};
}

std::string run_in_child(std::function<std::string()> const& work, ChildUser user) {
  Pipe report = make_pipe();
  pid_t const pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // The order matters: once setuid has given up root, the groups can no longer be changed. If a
    // step fails the child exits with 99 rather than run the work with the wrong rights, and the
    // caller gets "<child ended with status 25344>", which is 99 * 256.
    if (user == ChildUser::Ordinary && ::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kOrdinaryUserId) != 0 || ::setuid(kOrdinaryUserId) != 0)) {
      ::_exit(99);
    }
    write_all(report.write_end.get(), work());
    ::_exit(0);
  }
  ChildProcess child(pid);
  // While the parent held its own copy of the write end, the read below would never see end of
  // file.
  report.write_end.close();

  std::string text;
  auto const deadline = std::chrono::steady_clock::now() + kChildDeadline;
  for (;;) {
    // Worked out anew each round, so a child that sends its text in small pieces gets no more time
    // in total. Once nothing is left poll is skipped, since a negative timeout would make it wait
    // forever.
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
  // Reaped only after the pipe is drained: a child whose text exceeds the pipe's capacity blocks
  // in write until someone reads, so waiting first would hang both.
  int const status = child.wait();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "<child ended with status " + std::to_string(status) + ">";
  return text;
}

// A moved-from object has reaped_ set, so only the object that took over the pid kills the child.
ChildProcess::~ChildProcess() {
  if (!reaped_) kill();
}

int ChildProcess::wait() {
  while (!reaped_) {
    // Only an interrupted waitpid is repeated. Another error also counts as reaped, so the loop
    // ends, and status_ keeps its earlier value.
    if (::waitpid(pid_, &status_, 0) == pid_ || errno != EINTR) reaped_ = true;
  }
  return status_;
}

bool ChildProcess::ended() {
  // With WNOHANG waitpid returns 0 while the child still runs, which leaves reaped_ false.
  if (!reaped_ && ::waitpid(pid_, &status_, WNOHANG) == pid_) reaped_ = true;
  return reaped_;
}

int ChildProcess::kill() {
  // After reaping, the system may give the pid to another process, so no signal is sent then.
  if (!reaped_) ::kill(pid_, SIGKILL);
  return wait();
}

LockHolder::LockHolder(std::string const& path, Kind kind, std::chrono::milliseconds at_most) {
  auto [ready, ready_end] = make_pipe();
  auto [release, release_end] = make_pipe();
  pid_t const pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // The child's own copy of this end would keep the pipe open, and the poll below would not
    // notice the test closing its end or dying.
    release_end.close();
    storage::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC));
    int const operation = kind == Kind::Exclusive ? LOCK_EX : LOCK_SH;
    // The byte is sent only once flock has succeeded, so its arrival means the lock is held. flock
    // waits here while another process holds a conflicting lock, and the constructor waits with
    // it.
    if (!file.valid() || ::flock(file.get(), operation) != 0 || ::write(ready_end.get(), "+", 1) != 1) ::_exit(1);
    // Let go when told, when the test's process ends, or when the time is up.
    pollfd let_go{release.get(), POLLIN, 0};
    ::poll(&let_go, 1, static_cast<int>(at_most.count()));
    ::_exit(0);
  }
  holder_.emplace(pid);
  release_ = std::move(release_end);
  // With the parent's copy closed, a child that exits without the lock causes end of file: the
  // read returns 0 and holding_ stays false.
  ready_end.close();
  char byte = 0;
  holding_ = ::read(ready.get(), &byte, 1) == 1;
}

bool LockHolder::let_go() {
  // Closing the last write end wakes the child's poll with a hang-up. The child then exits, which
  // drops its lock. A later call, such as the destructor's, gets the status already stored.
  release_.close();
  if (!holder_) return false;
  int const status = holder_->wait();
  return holding_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

namespace {

// Root's power for the object's lifetime, for a process that runs as another user but keeps
// root as its saved user id; nothing changes for one that runs as root, or never was.
class AsRoot {
 public:
  AsRoot() {
    uid_t real = 0;
    uid_t effective = 0;
    uid_t saved = 0;
    // seteuid changes only the effective id, so the saved id stays 0 and the destructor can switch
    // back to previous_.
    if (::getresuid(&real, &effective, &saved) == 0 && effective != 0 && saved == 0) {
      previous_ = effective;
      active_ = ::seteuid(0) == 0;
    }
  }
  ~AsRoot() {
    if (active_) (void)::seteuid(previous_);
  }
  AsRoot(AsRoot const&) = delete;
  AsRoot& operator=(AsRoot const&) = delete;

 private:
  uid_t previous_ = 0;
  bool active_ = false;
};

}  // namespace

SmallFileSystem::SmallFileSystem(std::size_t bytes) {
  dir_ = (std::filesystem::temp_directory_path() / "tabletten-full-XXXXXX").string();
  if (::mkdtemp(dir_.data()) == nullptr) std::abort();
  // Taken after mkdtemp, so the directory belongs to the ordinary user, who can remove it later.
  // mode=0777 lets that user write into the mounted root.
  AsRoot root;
  std::string const options = "size=" + std::to_string(bytes) + ",mode=0777";
  mounted_ = ::mount("tmpfs", dir_.c_str(), "tmpfs", 0, options.c_str()) == 0;
  dir_ += "/";
}

SmallFileSystem::~SmallFileSystem() {
  std::error_code ignored;
  if (mounted_) {
    // Root ends with this block, after the unmount. A directory still serving as a mount point
    // could not be removed.
    AsRoot root;
    ::umount(dir_.c_str());
  }
  std::filesystem::remove_all(dir_, ignored);
}

void SmallFileSystem::fill() const {
  int const fd = ::open((dir_ + "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  std::vector<char> const block(4096, 'f');
  std::size_t size = block.size();
  while (size > 0) {
    // When a whole block no longer fits, smaller ones use up the rest: 4096, 2048 and so on down
    // to 1, and a failure at 1 makes size 0 and ends the loop.
    if (::write(fd, block.data(), size) < 0) size /= 2;
  }
  ::close(fd);
}

}  // namespace testing_support
