#include "storage/SupplyFile.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>

#include "storage/FileAccess.h"
#include "storage/SystemReason.h"
#include "storage/TextDecoding.h"
#include "supply/DoseText.h"

namespace storage {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Short enough that a lock let go is taken soon, long enough not to keep a processor busy.
constexpr std::chrono::milliseconds kLockRetryPause{3};

bool is_dose_key(std::size_t key) {
  return key != kDateKey && (key - 1) % 3 == static_cast<std::size_t>(RowField::Einnahme);
}

bool same_file(struct stat const& a, struct stat const& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The bytes of the file at `path` as one whole version: read under a shared lock, so that a
// save, which holds the exclusive one while it writes, is never seen half done.
struct ReadFile {
  LoadStatus status = LoadStatus::Loaded;
  std::string bytes;   // when Loaded
  std::string reason;  // when not
};

ReadFile read_whole_version(std::string const& path) {
  using file_access::OpenedFile;
  file_access::Deadline const deadline = std::chrono::steady_clock::now() + file_access::kLockWait;
  for (;;) {
    OpenedFile opened = file_access::open_regular_file(path);
    switch (opened.outcome) {
      case OpenedFile::Outcome::Missing: return {LoadStatus::Missing, {}, std::move(opened.reason)};
      case OpenedFile::Outcome::Unreadable: return {LoadStatus::Unreadable, {}, std::move(opened.reason)};
      case OpenedFile::Outcome::Opened: break;
    }
    if (int const error = file_access::lock_until(opened.file.get(), LOCK_SH, deadline); error != 0) {
      return {LoadStatus::Unreadable, {}, file_access::lock_failure_reason(error)};
    }
    // A save that replaced the file while we waited has put its whole new version at the name.
    struct stat now {};
    if (::stat(path.c_str(), &now) == 0 && !same_file(now, opened.status)) {
      if (std::chrono::steady_clock::now() >= deadline) return {LoadStatus::Unreadable, {}, file_access::kInUse};
      continue;
    }
    ReadFile read;
    if (!file_access::read_whole(opened.file.get(), read.bytes, read.reason)) {
      return {LoadStatus::Unreadable, {}, std::move(read.reason)};
    }
    return read;
  }
}

}  // namespace

namespace file_access {

OpenedFile open_regular_file(std::string const& path) {
  OpenedFile opened;
  auto const fail = [&opened](OpenedFile::Outcome outcome, std::string reason) {
    opened.outcome = outcome;
    opened.reason = std::move(reason);
    return std::move(opened);
  };
  auto const fail_with = [&fail](int error) {
    return fail(error == ENOENT ? OpenedFile::Outcome::Missing : OpenedFile::Outcome::Unreadable, system_reason(error));
  };
  auto const unsuitable = [](struct stat const& status) -> std::optional<std::string> {
    if (S_ISDIR(status.st_mode)) return system_reason(EISDIR);
    if (!S_ISREG(status.st_mode)) return kNotARegularFile;
    if (static_cast<std::size_t>(status.st_size) > kMaxSupplyFileSize) return kTooLarge;
    return std::nullopt;
  };

  // Looked at before opening: opening a FIFO or a device can block or act on the device.
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return fail_with(errno);
  if (auto const reason = unsuitable(status)) return fail(OpenedFile::Outcome::Unreadable, *reason);

  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file.valid()) return fail_with(errno);
  // The name may have been given to something else in between.
  if (::fstat(file.get(), &opened.status) != 0) return fail_with(errno);
  if (auto const reason = unsuitable(opened.status)) return fail(OpenedFile::Outcome::Unreadable, *reason);
  opened.outcome = OpenedFile::Outcome::Opened;
  opened.file = std::move(file);
  return opened;
}

int lock_until(int fd, int operation, Deadline deadline) {
  for (;;) {
    if (::flock(fd, operation | LOCK_NB) == 0) return 0;
    int const error = errno;
    if (error == EINTR) continue;
    if (error != EWOULDBLOCK) return error;
    auto const now = std::chrono::steady_clock::now();
    if (now >= deadline) return EWOULDBLOCK;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kLockRetryPause, deadline - now));
  }
}

std::string lock_failure_reason(int error) { return error == EWOULDBLOCK ? kInUse : system_reason(error); }

bool read_whole(int fd, std::string& bytes, std::string& reason) {
  // One byte beyond the limit tells a file that grew since it was looked at.
  std::size_t constexpr kLimit = kMaxSupplyFileSize + 1;
  struct stat status {};
  std::size_t const expected = ::fstat(fd, &status) == 0 ? static_cast<std::size_t>(status.st_size) : 0;
  bytes.resize(std::min(expected + 1, kLimit));
  std::size_t length = 0;
  for (;;) {
    if (length == bytes.size()) {
      if (length == kLimit) break;
      bytes.resize(std::min(2 * length, kLimit));
    }
    ssize_t const got = ::pread(fd, bytes.data() + length, bytes.size() - length, static_cast<off_t>(length));
    if (got < 0) {
      if (errno == EINTR) continue;
      reason = system_reason(errno);
      return false;
    }
    if (got == 0) break;
    length += static_cast<std::size_t>(got);
  }
  if (length > kMaxSupplyFileSize) {
    reason = kTooLarge;
    return false;
  }
  bytes.resize(length);
  return true;
}

}  // namespace file_access

FileSnapshot FileSnapshot::of_contents(std::string_view bytes) {
  std::unique_ptr<gchar, decltype(&g_free)> const digest(
      g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<guchar const*>(bytes.data()), bytes.size()),
      &g_free);
  return {Kind::Contents, digest.get()};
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
      // Decoded here, so everything after the reader sees valid UTF-8, whichever editor wrote the file.
      values_[key] = decode_file_text(line.substr(kSupplyKeys[key].size()));
      // A dose typed by hand that means a list entry is that entry from here on, so the list
      // shows it and a save writes the entry's own text.
      if (is_dose_key(key)) {
        if (auto const entry = supply::dose_entry_for_file_text(values_[key])) values_[key] = *entry;
      }
      keys_found_.set(key);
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
  ReadFile const read = read_whole_version(path);
  if (read.status != LoadStatus::Loaded) {
    auto const kind = read.status == LoadStatus::Missing ? FileSnapshot::Kind::Missing : FileSnapshot::Kind::Unreadable;
    return {read.status, read.reason, {kind, {}}, {}};
  }
  FileText const text = file_text(read.bytes);
  if (!text.readable) return {LoadStatus::Unreadable, text.reason, {FileSnapshot::Kind::Unreadable, {}}, {}};
  // A reading holds exactly the file: a key it lacks is empty.
  SavedValues file_values;
  SupplyFileParser parser(file_values);
  parser.feed(text.text);
  parser.finish();
  values = std::move(file_values);
  return {LoadStatus::Loaded, {}, FileSnapshot::of_contents(read.bytes), parser.keys_found()};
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

}  // namespace storage
