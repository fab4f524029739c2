#include "storage/TemporaryFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "storage/SupplyFolder.h"

namespace storage {
namespace {

// A clean-up taking a new temporary file's name before we lock it sends us round again; more
// rounds than this mean something keeps taking them.
constexpr int kMaxLockRounds = 100;
constexpr std::string_view kTemporaryInfix = ".tmp-";
constexpr std::size_t kTemporaryRandomLength = 6;  // mkostemp's XXXXXX

struct DirectoryCloser {
  void operator()(DIR* listing) const { ::closedir(listing); }
};

void remove_if_abandoned(int dir, char const* name) {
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
      file_access::same_file(held, named)) {
    ::unlinkat(dir, name, 0);
  }
}

void remove_leftovers(std::string const& directory, std::string const& prefix) {
  FileDescriptor dir(::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.valid()) return;  // a directory we may not list keeps its leftovers
  std::unique_ptr<DIR, DirectoryCloser> listing(::fdopendir(::dup(dir.get())));
  if (!listing) return;
  while (dirent const* entry = ::readdir(listing.get())) {
    std::string_view const name = entry->d_name;
    if (!name.starts_with(prefix) || name.size() != prefix.size() + kTemporaryRandomLength) continue;
    remove_if_abandoned(dir.get(), entry->d_name);
  }
}

}  // namespace

TemporaryFile::TemporaryFile(std::string const& target, file_access::Deadline deadline) {
  std::string const directory = folder_of(target);
  std::string prefix = ".";
  prefix += std::string_view(target).substr(directory.size());
  prefix += kTemporaryInfix;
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
    if (::lstat(name.c_str(), &named) != 0 || !file_access::same_file(mine, named)) continue;
    path_ = std::move(name);
    file_ = std::move(file);
    return;
  }
  error_ = EAGAIN;
}

void TemporaryFile::release() {
  path_.clear();
  file_ = FileDescriptor();
}

void TemporaryFile::discard() {
  if (!path_.empty()) ::unlink(path_.c_str());
  release();
}

}  // namespace storage
