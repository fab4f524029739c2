#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "storage/FileDescriptor.h"
#include "storage/SupplyFile.h"

namespace testing_support {

// A temporary directory for one test, removed with everything in it when the test ends.
class Sandbox {
 public:
  Sandbox();
  ~Sandbox();
  Sandbox(Sandbox const&) = delete;
  Sandbox& operator=(Sandbox const&) = delete;

  // The directory with a trailing separator.
  std::string const& dir() const { return dir_; }
  std::string path(std::string_view name) const { return dir_ + std::string(name); }

  void write(std::string_view name, std::string_view content) const;
  std::string read(std::string_view name) const;
  bool exists(std::string_view name) const;
  // Names in the directory, sorted.
  std::string listing() const;

 private:
  std::string dir_;
};

// Sets or removes an environment variable (a null value removes it) and puts back what was there.
class ScopedEnvironment {
 public:
  ScopedEnvironment(char const* name, char const* value);
  ~ScopedEnvironment();
  ScopedEnvironment(ScopedEnvironment const&) = delete;
  ScopedEnvironment& operator=(ScopedEnvironment const&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

// The bytes of a file, or "<missing>" when it cannot be read: for files a test may expect gone.
std::string read_file(std::string const& path);

// The bytes of the test fixture `name` from FIXTURES_DIR. A fixture is never expected to be
// missing, so one that cannot be read throws, naming its path, and fails its test there.
std::string read_fixture(std::string const& name);
// Reads every fixture into memory, for a process about to give up the right to enter the
// source tree (a checkout under a directory only root may enter); later reads come from there.
void preload_fixtures();

// Two hexadecimal digits a byte.
std::string hex(std::string_view bytes);

// Outcomes in words, so a test compares them whole and a failure shows what happened:
// "Loaded, Contents <digest in hex>", "Unreadable: <reason>, Unreadable", "Saved, Contents <digest in hex>",
// "Failed: <error>", "Changed: Removed".
std::string describe(storage::FileSnapshot const& snapshot);
std::string describe(storage::LoadResult const& loaded);
std::string describe(storage::SaveResult const& saved);

// The user and group an ordinary user's work runs as when the tests run as root.
inline constexpr uid_t kOrdinaryUserId = 65534;

enum class ChildUser {
  Same,      // the test's own user
  Ordinary,  // kOrdinaryUserId, without root's power over file permissions
};

// Runs `work` in a forked child as `user` and returns the text it returned. A child that has
// not finished within a few seconds is killed, so a call that blocks fails its test instead of
// hanging it; the text then says so, as it does when the child dies.
std::string run_in_child(std::function<std::string()> const& work, ChildUser user = ChildUser::Same);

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

// Both ends of a new pipe, each closed on exec; throws when the system gives none.
struct Pipe {
  storage::FileDescriptor read_end;
  storage::FileDescriptor write_end;
};
Pipe make_pipe();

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

// A tiny file system of its own (tmpfs) where the machine allows mounting one, for a full disk:
// a process running as root, or as another user while keeping root as its saved user id.
class SmallFileSystem {
 public:
  explicit SmallFileSystem(std::size_t bytes);
  ~SmallFileSystem();
  SmallFileSystem(SmallFileSystem const&) = delete;
  SmallFileSystem& operator=(SmallFileSystem const&) = delete;

  bool mounted() const { return mounted_; }
  // The mount point with a trailing separator.
  std::string const& dir() const { return dir_; }
  // Writes a file that takes all space left.
  void fill() const;

 private:
  std::string dir_;
  bool mounted_ = false;
};

}  // namespace testing_support
