// Saving the supply file so that it stays what it was (owner, mode, ACL, extended attributes,
// hard and symbolic links), is never left half written, and is never written over a change
// that the window has not seen.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "storage/DisplayPath.h"
#include "storage/FileAccess.h"
#include "storage/FileDescriptor.h"
#include "storage/FileOperations.h"
#include "storage/SupplyFile.h"
#include "storage/SystemReason.h"
#include "storage/TextDecoding.h"

namespace storage {
namespace {

constexpr int kMaxSymlinkHops = 40;
// A clean-up taking a new temporary file's name before we lock it sends us round again; more
// rounds than this mean something keeps taking them.
constexpr int kMaxLockRounds = 100;
constexpr std::string_view kTemporaryInfix = ".tmp-";
constexpr std::size_t kTemporaryRandomLength = 6;  // mkostemp's XXXXXX

constexpr char const* kLineBreakInValue = "Ein Wert enthält einen Zeilenumbruch";
constexpr char const* kWriteProtected = "Die Datei ist schreibgeschützt";

// The directory part of a path including its separator; empty for a bare name.
std::string directory_of(std::string const& path) {
  auto const slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string name_of(std::string const& path) {
  auto const slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

char const* directory_or_here(std::string const& directory) { return directory.empty() ? "." : directory.c_str(); }

bool same_file(struct stat const& a, struct stat const& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Follows symbolic links so a save replaces the file a link points to, not the link.
bool resolve_links(std::string path, std::string& target, int& error) {
  for (int hop = 0; hop < kMaxSymlinkHops; ++hop) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
      target = path;
      return true;
    }
    std::vector<char> link(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 255) + 1);
    ssize_t const length = ::readlink(path.c_str(), link.data(), link.size());
    if (length < 0) {
      error = errno;
      return false;
    }
    std::string const pointed(link.data(), static_cast<std::size_t>(length));
    path = pointed.starts_with('/') ? pointed : directory_of(path).append(pointed);
  }
  error = ELOOP;
  return false;
}

// Writes all bytes from the start of the file.
bool write_all(int fd, std::string_view bytes) {
  if (::lseek(fd, 0, SEEK_SET) != 0) return false;
  while (!bytes.empty()) {
    ssize_t const written = file_operations().write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (written == 0) {  // no progress and no error: the device takes nothing more
      errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

void sync_directory(std::string const& directory) {
  // The new content is in place once the rename is done; a directory that cannot be opened or
  // synced (no read permission, a file system without directory sync) changes nothing about that.
  FileDescriptor dir(::open(directory_or_here(directory), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.valid()) (void)::fsync(dir.get());
}

// The file at the target's path, open and locked against other saves, as it is now.
struct CurrentFile {
  enum class State { Missing, Contents, Unreadable };
  State state = State::Missing;
  FileDescriptor file;  // holds the lock, for Contents
  struct stat status {};
  std::string bytes;
  std::string reason;  // for Unreadable

  FileSnapshot snapshot() const {
    switch (state) {
      case State::Missing: return {FileSnapshot::Kind::Missing, {}};
      case State::Unreadable: return {FileSnapshot::Kind::Unreadable, {}};
      case State::Contents: break;
    }
    return FileSnapshot::of_contents(bytes);
  }
};

// Waits for other holders of the lock until `deadline` at most: a reading holds it for a
// moment, another save for as long as it writes.
CurrentFile lock_current_file(std::string const& target, file_access::Deadline deadline) {
  using file_access::OpenedFile;
  CurrentFile current;
  // Each round lost to a new file at the name means another save has finished.
  for (;;) {
    OpenedFile opened = file_access::open_regular_file(target);
    if (opened.outcome != OpenedFile::Outcome::Opened) {
      current.state =
          opened.outcome == OpenedFile::Outcome::Missing ? CurrentFile::State::Missing : CurrentFile::State::Unreadable;
      current.reason = std::move(opened.reason);
      return current;
    }
    if (int const error = file_access::lock_until(opened.file.get(), LOCK_EX, deadline); error != 0) {
      current.state = CurrentFile::State::Unreadable;
      current.reason = file_access::lock_failure_reason(error);
      return current;
    }
    // Another save may have put a new file at the name while we waited for the lock.
    struct stat now {};
    if (::stat(target.c_str(), &now) != 0 || !same_file(now, opened.status)) continue;
    if (::fstat(opened.file.get(), &current.status) != 0 ||
        !file_access::read_whole(opened.file.get(), current.bytes, current.reason)) {
      if (current.reason.empty()) current.reason = system_reason(errno);
      current.state = CurrentFile::State::Unreadable;
      return current;
    }
    // What LoadSupplyFile cannot read is never saved over, as if it could not be opened.
    if (FileText const text = file_text(current.bytes); !text.readable) {
      current.state = CurrentFile::State::Unreadable;
      current.reason = text.reason;
      return current;
    }
    current.state = CurrentFile::State::Contents;
    current.file = std::move(opened.file);
    return current;
  }
}

std::optional<FileChange> change_since(FileSnapshot const& expected, CurrentFile const& current) {
  FileSnapshot const now = current.snapshot();
  if (now == expected) return std::nullopt;
  if (now.kind == FileSnapshot::Kind::Missing) return FileChange::Removed;
  if (expected.kind == FileSnapshot::Kind::Missing) return FileChange::Created;
  if (expected.kind == FileSnapshot::Kind::Unreadable) return FileChange::NowReadable;
  return FileChange::Modified;
}

// A temporary file of our own beside the target, locked for as long as it is open, so that the
// clean-up of another save never takes it for a crash's leftover.
struct DirectoryCloser {
  void operator()(DIR* listing) const { ::closedir(listing); }
};

class TemporaryFile {
 public:
  // Removes leftovers of killed saves, then creates a new temporary file; check valid().
  // Only another save's clean-up, looking whether a temporary file is abandoned, takes the lock
  // of a new one, and that for a moment; `deadline` is the save's.
  TemporaryFile(std::string const& directory, std::string const& target_name, file_access::Deadline deadline) {
    std::string const prefix = "." + target_name + std::string(kTemporaryInfix);
    remove_leftovers(directory, prefix);
    for (int round = 0; round < kMaxLockRounds; ++round) {
      std::string name = directory + prefix + std::string(kTemporaryRandomLength, 'X');
      FileDescriptor file(::mkostemp(name.data(), O_CLOEXEC));
      if (!file.valid()) {
        error_ = errno;
        return;
      }
      // A clean-up may have taken the new name between its creation and our lock.
      struct stat mine {};
      struct stat named {};
      int const lock_error = file_access::lock_until(file.get(), LOCK_EX, deadline);
      if (lock_error != 0 || ::fstat(file.get(), &mine) != 0) {
        error_ = lock_error != 0 ? lock_error : errno;
        ::unlink(name.c_str());
        return;
      }
      if (::lstat(name.c_str(), &named) != 0 || !same_file(mine, named)) continue;
      path_ = std::move(name);
      file_ = std::move(file);
      return;
    }
    error_ = EAGAIN;
  }
  ~TemporaryFile() { discard(); }
  TemporaryFile(TemporaryFile const&) = delete;
  TemporaryFile& operator=(TemporaryFile const&) = delete;

  bool valid() const { return file_.valid(); }
  int error() const { return error_; }
  int fd() const { return file_.get(); }
  std::string const& path() const { return path_; }

  // The name now belongs to the target; nothing is left to remove.
  void release() {
    path_.clear();
    file_ = FileDescriptor();
  }
  void discard() {
    if (!path_.empty()) ::unlink(path_.c_str());
    release();
  }

 private:
  static void remove_leftovers(std::string const& directory, std::string const& prefix) {
    FileDescriptor dir(::open(directory_or_here(directory), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid()) return;  // a directory we may not list keeps its leftovers
    std::unique_ptr<DIR, DirectoryCloser> listing(::fdopendir(::dup(dir.get())));
    if (!listing) return;
    while (dirent const* entry = ::readdir(listing.get())) {
      std::string_view const name = entry->d_name;
      if (!name.starts_with(prefix) || name.size() != prefix.size() + kTemporaryRandomLength) continue;
      remove_if_abandoned(dir.get(), entry->d_name);
    }
  }

  static void remove_if_abandoned(int dir, char const* name) {
    struct stat named {};
    if (::fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) != 0) return;
    if (!S_ISREG(named.st_mode)) {
      // Nothing of ours: never written through, and out of the way of the next save.
      if (!S_ISDIR(named.st_mode)) ::unlinkat(dir, name, 0);
      return;
    }
    FileDescriptor file(::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.valid() || ::flock(file.get(), LOCK_EX | LOCK_NB) != 0) return;  // a running save holds it
    struct stat held {};
    if (::fstat(file.get(), &held) == 0 && ::fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        same_file(held, named)) {
      ::unlinkat(dir, name, 0);
    }
  }

  std::string path_;
  FileDescriptor file_;
  int error_ = 0;
};

std::vector<std::string> attribute_names(int fd) {
  for (;;) {
    ssize_t const size = ::flistxattr(fd, nullptr, 0);
    if (size <= 0) return {};  // none, or a file system without them
    std::string list(static_cast<std::size_t>(size), '\0');
    ssize_t const got = ::flistxattr(fd, list.data(), list.size());
    if (got < 0) {
      if (errno == ERANGE) continue;  // grew in between
      return {};
    }
    std::vector<std::string> names;
    for (std::size_t start = 0; start < static_cast<std::size_t>(got);) {
      std::size_t const end = list.find('\0', start);
      names.push_back(list.substr(start, end - start));
      start = end + 1;
    }
    return names;
  }
}

std::optional<std::string> attribute_value(int fd, std::string const& name) {
  for (;;) {
    ssize_t const size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
    if (size < 0) return std::nullopt;
    std::string value(static_cast<std::size_t>(size), '\0');
    ssize_t const got = ::fgetxattr(fd, name.c_str(), value.data(), value.size());
    if (got >= 0) {
      value.resize(static_cast<std::size_t>(got));
      return value;
    }
    if (errno != ERANGE) return std::nullopt;
  }
}

// Gives the new file everything the old one carries: owner and group, extended attributes (an
// ACL among them) and mode. False when any of it cannot be given.
bool carry_over(int old_file, struct stat const& old_status, int new_file) {
  struct stat created {};
  if (::fstat(new_file, &created) != 0) return false;
  if ((created.st_uid != old_status.st_uid || created.st_gid != old_status.st_gid) &&
      ::fchown(new_file, old_status.st_uid, old_status.st_gid) != 0) {
    return false;
  }
  std::vector<std::string> const old_names = attribute_names(old_file);
  // The directory may have given the new file attributes of its own, a default ACL among them.
  for (std::string const& name : attribute_names(new_file)) {
    if (std::find(old_names.begin(), old_names.end(), name) == old_names.end() &&
        ::fremovexattr(new_file, name.c_str()) != 0) {
      return false;
    }
  }
  for (std::string const& name : old_names) {
    std::optional<std::string> const value = attribute_value(old_file, name);
    if (!value || ::fsetxattr(new_file, name.c_str(), value->data(), value->size(), 0) != 0) return false;
  }
  // Last: a change of owner clears the set-id bits, and an ACL sets the group bits.
  return ::fchmod(new_file, old_status.st_mode & 07777) == 0;
}

struct Outcome {
  bool ok = true;
  int error = 0;
};
Outcome failed(int error) { return {false, error}; }

// Replaces the file in one step by a new one that carries everything the old one did.
// Nothing when that cannot be done; then the caller writes in place.
std::optional<Outcome> replace_atomically(std::string const& target, CurrentFile const& current,
                                          std::string_view content, file_access::Deadline deadline) {
  if (current.status.st_nlink != 1) return std::nullopt;  // a new file would split the hard links
  TemporaryFile temporary(directory_of(target), name_of(target), deadline);
  if (!temporary.valid()) return std::nullopt;  // for one, a directory we may not write to
  if (!carry_over(current.file.get(), current.status, temporary.fd())) return std::nullopt;
  if (!write_all(temporary.fd(), content)) return failed(errno);
  if (file_operations().fsync(temporary.fd()) != 0) return failed(errno);
  if (file_operations().rename(temporary.path().c_str(), target.c_str()) != 0) return failed(errno);
  temporary.release();
  sync_directory(directory_of(target));
  return Outcome{};
}

// Writes into the file itself. Padded with line feeds to the old length, the new content is put
// down with one write, which a kill cannot split within a page (4 KiB, far more than ten rows with
// common names take): a kill leaves the old content or the new one followed by blank lines.
// Longer content can be torn by a kill between its pages.
Outcome write_in_place(std::string const& target, CurrentFile const& current, std::string_view content) {
  FileDescriptor file(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file.valid()) return failed(errno);
  struct stat opened {};
  if (::fstat(file.get(), &opened) != 0) return failed(errno);
  if (!same_file(opened, current.status)) return failed(EAGAIN);

  std::string padded(content);
  if (current.bytes.size() > padded.size()) {
    padded.append(current.bytes.size() - padded.size(), '\n');
  } else if (::fallocate(file.get(), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(padded.size())) != 0 &&
             errno == ENOSPC) {
    return failed(ENOSPC);  // found out before the first byte changed
  }
  if (!write_all(file.get(), padded) || file_operations().fsync(file.get()) != 0) {
    int const error = errno;
    // Put back what was there, as well as the failing device allows; the save has failed
    // either way and reports the first error.
    [[maybe_unused]] bool const restored =
        write_all(file.get(), current.bytes) && ::ftruncate(file.get(), static_cast<off_t>(current.bytes.size())) == 0;
    return failed(error);
  }
  // The new content is in place now; cutting off the padding only tidies up.
  if (::ftruncate(file.get(), static_cast<off_t>(content.size())) == 0) (void)file_operations().fsync(file.get());
  return {};
}

// Creates the file where there is none, without ever replacing one that appears meanwhile.
// Nothing when another file took the name first.
std::optional<Outcome> create_new(std::string const& target, std::string_view content, file_access::Deadline deadline) {
  TemporaryFile temporary(directory_of(target), name_of(target), deadline);
  if (!temporary.valid()) return failed(temporary.error());
  mode_t const mask = ::umask(0);
  ::umask(mask);
  if (::fchmod(temporary.fd(), 0666 & ~mask) != 0) return failed(errno);
  if (!write_all(temporary.fd(), content)) return failed(errno);
  if (file_operations().fsync(temporary.fd()) != 0) return failed(errno);
  if (::link(temporary.path().c_str(), target.c_str()) != 0) {
    if (errno == EEXIST) return std::nullopt;
    // A file system without hard links: the name is taken by a rename instead.
    if (file_operations().rename(temporary.path().c_str(), target.c_str()) != 0) return failed(errno);
    temporary.release();
  }
  temporary.discard();
  sync_directory(directory_of(target));
  return Outcome{};
}

bool has_line_break(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

FileOperations& file_operations() {
  static FileOperations operations{::write, ::fsync, ::rename};
  return operations;
}

SaveResult SaveSupplyFile(std::string const& path, std::string_view save_date, SavedValues const& values,
                          LineBuffer& lines, std::optional<FileSnapshot> const& expected) {
  auto const failure = [&path](std::string_view reason) {
    return SaveResult{SaveStatus::Failed, display_path(path) + ": " + std::string(reason), {}, {}};
  };
  auto const system_failure = [&failure](int error) { return failure(system_reason(error)); };

  fill_line_buffer(lines, save_date, values);
  std::string content;
  for (std::string const& line : lines) {
    // Every key's value must stay on its line, or it would become keys of its own.
    if (has_line_break(line)) return failure(kLineBreakInValue);
    content.append(line).push_back('\n');
  }

  std::string target;
  int error = 0;
  if (!resolve_links(path, target, error)) return system_failure(error);

  file_access::Deadline const deadline = std::chrono::steady_clock::now() + file_access::kLockWait;
  for (;;) {
    CurrentFile const current = lock_current_file(target, deadline);
    if (current.state == CurrentFile::State::Unreadable) return failure(current.reason);
    if (expected) {
      if (auto const change = change_since(*expected, current)) return {SaveStatus::Changed, {}, *change, {}};
    }

    std::optional<Outcome> outcome;
    if (current.state == CurrentFile::State::Missing) {
      outcome = create_new(target, content, deadline);
      if (!outcome) {
        if (expected) return {SaveStatus::Changed, {}, FileChange::Created, {}};
        continue;  // created by someone else meanwhile: replace that one instead
      }
    } else {
      if ((current.status.st_mode & 0222) == 0) return failure(kWriteProtected);
      outcome = replace_atomically(target, current, content, deadline);
      if (!outcome) outcome = write_in_place(target, current, content);
    }
    if (!outcome->ok) return system_failure(outcome->error);
    return {SaveStatus::Saved, {}, {}, FileSnapshot::of_contents(content)};
  }
}

}  // namespace storage
