#include "support/SmallFileSystem.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace testing_support {
namespace {

// Root's power for the object's lifetime, for a process that runs as another user but keeps
// root as its saved user id; nothing changes for one that runs as root, or never was.
class AsRoot {
 public:
  AsRoot() {
    uid_t real = 0;
    uid_t effective = 0;
    uid_t saved = 0;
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
  AsRoot root;
  std::string const options = "size=" + std::to_string(bytes) + ",mode=0777";
  mounted_ = ::mount("tmpfs", dir_.c_str(), "tmpfs", 0, options.c_str()) == 0;
  dir_ += "/";
}

SmallFileSystem::~SmallFileSystem() {
  std::error_code ignored;
  if (mounted_) {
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
    if (::write(fd, block.data(), size) < 0) size /= 2;
  }
  ::close(fd);
}

}  // namespace testing_support
