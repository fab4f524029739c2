#include "SupplyFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "FileDescriptor.h"
#include "FileOperations.h"

namespace storage {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kReadChunk = std::size_t{256} * 1024;
constexpr int kMaxSymlinkHops = 40;

std::string system_reason(int error) { return std::strerror(error); }

// The directory part of a path including its separator; empty for a bare name.
std::string directory_of(std::string const& path) {
  auto const slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string name_of(std::string const& path) {
  auto const slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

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

// Permissions for the new file: those of the file it replaces, else read/write for all less umask.
mode_t permissions_for(std::string const& target) {
  struct stat status {};
  if (::stat(target.c_str(), &status) == 0 && S_ISREG(status.st_mode)) return status.st_mode & 07777;
  mode_t const mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t const written = file_operations().write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool sync_directory(std::string const& directory) {
  FileDescriptor dir(::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.valid()) return false;
  // Some file systems cannot sync a directory; the rename itself has happened then.
  return ::fsync(dir.get()) == 0 || errno == EINVAL;
}

}  // namespace

FileOperations& file_operations() {
  static FileOperations operations{::write, ::fsync, ::rename};
  return operations;
}

std::string supply_file_path(std::string_view directory) { return std::string(directory).append(kSupplyFileName); }

void SupplyFileParser::take_line(std::string_view line) {
  if (at_file_start_) {
    at_file_start_ = false;
    if (line.starts_with(kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
  }
  if (line.empty()) return;
  char const first = line.front();
  if (first != 'L' && first != 'M' && first != 'E' && first != 'V') return;
  for (std::size_t key = 0; key < kSupplyKeys.size(); ++key) {
    if (line.starts_with(kSupplyKeys[key])) {
      values_[key].assign(line.substr(kSupplyKeys[key].size()));
      return;  // keys end with "=", so no other key can match this line
    }
  }
}

void SupplyFileParser::feed(std::string_view bytes) {
  char const* position = bytes.data();
  char const* const end = position + bytes.size();
  if (skip_line_feed_ && position < end) {
    if (*position == '\n') ++position;
    skip_line_feed_ = false;
  }
  // The next LF is remembered so that a file with CR endings is not scanned again per line.
  char const* next_line_feed = nullptr;
  while (position < end) {
    if (next_line_feed == nullptr || next_line_feed < position) {
      auto const* found =
          static_cast<char const*>(std::memchr(position, '\n', static_cast<std::size_t>(end - position)));
      next_line_feed = found != nullptr ? found : end;
    }
    auto const* carriage_return =
        static_cast<char const*>(std::memchr(position, '\r', static_cast<std::size_t>(next_line_feed - position)));
    char const* const line_end = carriage_return != nullptr ? carriage_return : next_line_feed;
    if (line_end == end) {
      partial_line_.append(position, end);
      return;
    }
    if (partial_line_.empty()) {
      take_line(std::string_view(position, static_cast<std::size_t>(line_end - position)));
    } else {
      partial_line_.append(position, line_end);
      take_line(partial_line_);
      partial_line_.clear();
    }
    position = line_end + 1;
    if (*line_end == '\r') {
      if (position == end) {
        skip_line_feed_ = true;
      } else if (*position == '\n') {
        ++position;
      }
    }
  }
}

void SupplyFileParser::finish() {
  if (!partial_line_.empty()) take_line(partial_line_);
  partial_line_.clear();
}

LoadResult LoadSupplyFile(std::string const& path, SavedValues& values) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) {
    int const error = errno;
    return {error == ENOENT ? LoadStatus::Missing : LoadStatus::Unreadable, system_reason(error)};
  }
  SupplyFileParser parser(values);
  std::vector<char> buffer(kReadChunk);
  for (;;) {
    ssize_t const length = ::read(file.get(), buffer.data(), buffer.size());
    if (length < 0) {
      if (errno == EINTR) continue;
      return {LoadStatus::ReadFailed, system_reason(errno)};
    }
    if (length == 0) break;
    parser.feed(std::string_view(buffer.data(), static_cast<std::size_t>(length)));
  }
  parser.finish();
  return {};
}

void fill_line_buffer(LineBuffer& lines, std::string_view save_date, SavedValues const& values) {
  lines.clear();
  lines.push_back(std::string(kSupplyKeys[kDateKey]).append(save_date));
  for (int row = 1; row <= kRowCount; ++row) {
    if (values.at(row, RowField::Medikament).empty()) continue;
    for (RowField const field : {RowField::Medikament, RowField::Einnahme, RowField::Vorrat}) {
      std::size_t const key = key_index(row, field);
      lines.push_back(std::string(kSupplyKeys[key]).append(values[key]));
    }
  }
}

SaveResult SaveSupplyFile(std::string const& path, std::string_view save_date, SavedValues const& values,
                          LineBuffer& lines) {
  fill_line_buffer(lines, save_date, values);
  std::string content;
  for (std::string const& line : lines) content.append(line).push_back('\n');

  auto const failure = [&path](int error) { return SaveResult{false, path + ": " + system_reason(error)}; };

  std::string target;
  int error = 0;
  if (!resolve_links(path, target, error)) return failure(error);
  std::string const directory = directory_of(target);
  // A fixed name, so a file left behind by a crash is cleared by the next save.
  std::string const temporary = directory + "." + name_of(target) + ".tmp";
  mode_t const permissions = permissions_for(target);

  ::unlink(temporary.c_str());
  FileDescriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!file.valid()) return failure(errno);

  auto const abandon = [&](int cause) {
    ::unlink(temporary.c_str());
    return failure(cause);
  };
  if (!write_all(file.get(), content)) return abandon(errno);
  if (::fchmod(file.get(), permissions) != 0) return abandon(errno);
  if (file_operations().fsync(file.get()) != 0) return abandon(errno);
  if (!file.close()) return abandon(errno);
  if (file_operations().rename(temporary.c_str(), target.c_str()) != 0) return abandon(errno);
  if (!sync_directory(directory)) return failure(errno);
  return {};
}

}  // namespace storage
