// The history of saves as plain text: each record from its head line to its end line, the
// supply file's earlier bytes as lines behind "| " with their count and digest, so that a
// crash, a truncation or a hand edit shows as a record that does not end or does not add up.
#include "storage/History.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <limits>

#include "storage/DisplayPath.h"
#include "storage/FileAccess.h"
#include "storage/FileDescriptor.h"
#include "storage/FileOperations.h"
#include "storage/SupplyFile.h"
#include "storage/SupplyFolder.h"
#include "storage/SystemReason.h"
#include "storage/TemporaryFile.h"

namespace storage {
namespace {

constexpr std::string_view kHeadStart = "== Eintrag ";
constexpr std::string_view kHeadSave = ": Speicherung ==";
constexpr std::string_view kHeadTakenBack = ": Zurücknahme von Eintrag ";
constexpr std::string_view kHeadEnd = " ==";
constexpr std::string_view kEndStart = "== Ende Eintrag ";
constexpr std::string_view kWhen = "Zeit: ";
constexpr std::string_view kWritten = "Geschrieben: ";
constexpr std::string_view kChange = "Änderung: ";
constexpr std::string_view kTaken = "Eingenommen: ";
constexpr std::string_view kPack = "Packung: ";
constexpr std::string_view kPackUnit = " Tabletten ";
constexpr std::string_view kBefore = "Vorher: ";
constexpr std::string_view kNoFile = "keine Datei";
constexpr std::string_view kBytesDigest = " Bytes, SHA-256 ";
constexpr std::string_view kStored = "| ";

constexpr char const* kHistoryInUse = "Der Verlauf wird gerade von einem anderen Programm benutzt";
constexpr char const* kRecordTooLarge = "Der Eintrag ist größer, als der Verlauf fassen kann";

// A text line of a record ends at the line's end, so a line break inside is written as a space.
std::string one_line(std::string_view text) {
  std::string line(text);
  std::replace_if(
      line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  return line;
}

std::optional<std::size_t> number_in(std::string_view text) {
  std::size_t value = 0;
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  auto const [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool is_digest(std::string_view text) {
  return text.size() == 64 &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// "dd.mm.yyyy hh:mm:ss"
bool is_time(std::string_view text) {
  constexpr std::string_view kShape = "00.00.0000 00:00:00";
  if (text.size() != kShape.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    bool const digit = text[i] >= '0' && text[i] <= '9';
    if (kShape[i] == '0' ? !digit : text[i] != kShape[i]) return false;
  }
  return true;
}

// Walks the text line by line; a last line without its line feed is no whole line.
class Lines {
 public:
  explicit Lines(std::string_view text) : text_(text) {}
  std::optional<std::string_view> next() {
    std::size_t const end = text_.find('\n', at_);
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view const line = text_.substr(at_, end - at_);
    at_ = end + 1;
    return line;
  }
  std::optional<std::string_view> peek() const {
    std::size_t const end = text_.find('\n', at_);
    if (end == std::string_view::npos) return std::nullopt;
    return text_.substr(at_, end - at_);
  }
  std::size_t at() const { return at_; }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

bool take_prefix(std::string_view& line, std::string_view prefix) {
  if (!line.starts_with(prefix)) return false;
  line.remove_prefix(prefix.size());
  return true;
}

// One record from its head line to its end line; nullopt when it is torn or does not add up.
std::optional<HistoryRecord> parse_record(Lines& lines) {
  HistoryRecord record;
  auto line = lines.next();
  if (!line || !take_prefix(*line, kHeadStart)) return std::nullopt;
  std::size_t const colon = line->find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  auto const number = number_in(line->substr(0, colon));
  if (!number || *number == 0) return std::nullopt;
  record.number = *number;
  std::string_view kind = line->substr(colon);
  if (kind == kHeadSave) {
    record.kind = HistoryRecord::Kind::Save;
  } else if (take_prefix(kind, kHeadTakenBack) && kind.ends_with(kHeadEnd)) {
    auto const taken_back = number_in(kind.substr(0, kind.size() - kHeadEnd.size()));
    if (!taken_back || *taken_back == 0 || *taken_back >= record.number) return std::nullopt;
    record.kind = HistoryRecord::Kind::TakenBack;
    record.takes_back = *taken_back;
  } else {
    return std::nullopt;
  }

  line = lines.next();
  if (!line || !take_prefix(*line, kWhen) || !is_time(*line)) return std::nullopt;
  record.when = std::string(*line);

  line = lines.next();
  if (!line || !take_prefix(*line, kWritten) || !(*line == kNoFile || is_digest(*line))) return std::nullopt;
  if (*line != kNoFile) record.written_digest = std::string(*line);

  for (line = lines.next(); line && take_prefix(*line, kChange); line = lines.next()) {
    record.changes.emplace_back(*line);
  }
  for (; line && take_prefix(*line, kTaken); line = lines.next()) record.taken.emplace_back(*line);
  for (; line && take_prefix(*line, kPack); line = lines.next()) {
    std::size_t const unit = line->find(kPackUnit);
    if (unit == std::string_view::npos) return std::nullopt;
    auto const tablets = number_in(line->substr(0, unit));
    if (!tablets || *tablets > static_cast<std::size_t>(std::numeric_limits<int>::max())) return std::nullopt;
    record.packs.emplace_back(std::string(line->substr(unit + kPackUnit.size())), static_cast<int>(*tablets));
  }

  if (!line || !take_prefix(*line, kBefore)) return std::nullopt;
  if (*line != kNoFile) {
    std::size_t const split = line->find(kBytesDigest);
    if (split == std::string_view::npos) return std::nullopt;
    auto const size = number_in(line->substr(0, split));
    std::string_view const digest = line->substr(split + kBytesDigest.size());
    if (!size || !is_digest(digest)) return std::nullopt;
    std::string bytes;
    bool first = true;
    while (auto const stored = lines.peek()) {
      if (!stored->starts_with(kStored)) break;
      if (!first) bytes.push_back('\n');
      first = false;
      bytes.append(stored->substr(kStored.size()));
      if (bytes.size() > *size) return std::nullopt;
      lines.next();
    }
    if (first || bytes.size() != *size || FileSnapshot::of_contents(bytes).digest != digest) return std::nullopt;
    record.before = std::move(bytes);
  }

  line = lines.next();
  if (!line || !take_prefix(*line, kEndStart) || !line->ends_with(kHeadEnd)) return std::nullopt;
  if (number_in(line->substr(0, line->size() - kHeadEnd.size())) != record.number) return std::nullopt;
  return record;
}

struct Parsed {
  History history;
  std::size_t complete_end = 0;         // where the last complete record ends
  std::vector<std::size_t> record_end;  // where each complete record ends
};

Parsed parse(std::string_view bytes) {
  Parsed parsed;
  parsed.history.file = FileState::read();
  Lines lines(bytes);
  std::size_t previous = 0;
  while (lines.at() < bytes.size()) {
    std::size_t const start = lines.at();
    std::optional<HistoryRecord> record = parse_record(lines);
    if (!record || record->number <= previous) {
      // Every head line from the damaged record on starts one that cannot be trusted.
      std::string_view const rest = bytes.substr(start);
      std::size_t heads = rest.starts_with(kHeadStart) ? 1 : 0;
      for (std::size_t at = rest.find(std::string("\n").append(kHeadStart)); at != std::string_view::npos;
           at = rest.find(std::string("\n").append(kHeadStart), at + 1)) {
        ++heads;
      }
      parsed.history.unreadable = std::max<std::size_t>(heads, 1);
      break;
    }
    previous = record->number;
    parsed.history.records.push_back(std::move(*record));
    parsed.complete_end = lines.at();
    parsed.record_end.push_back(lines.at());
  }
  return parsed;
}

// Reads at most `most` bytes from the start; `whole` tells whether that was the whole file.
struct Prefix {
  FileState state;
  std::string bytes;
  bool whole = true;
};

Prefix read_prefix(int fd, std::size_t most) {
  // One byte beyond the bound tells a file larger than it.
  std::size_t const limit = most + 1;
  struct stat status {};
  std::size_t const expected = ::fstat(fd, &status) == 0 ? static_cast<std::size_t>(status.st_size) : 0;
  std::string bytes(std::min(expected + 1, limit), '\0');
  std::size_t length = 0;
  for (;;) {
    if (length == bytes.size()) {
      if (length == limit) break;
      bytes.resize(std::min(2 * length, limit));
    }
    ssize_t const got = ::pread(fd, bytes.data() + length, bytes.size() - length, static_cast<off_t>(length));
    if (got < 0) {
      if (errno == EINTR) continue;
      return {FileState::unreadable(system_reason(errno)), {}, false};
    }
    if (got == 0) break;
    length += static_cast<std::size_t>(got);
  }
  bool const whole = length <= most;
  bytes.resize(std::min(length, most));
  return {FileState::read(), std::move(bytes), whole};
}

Parsed parse_prefix(Prefix const& prefix) {
  Parsed parsed = parse(prefix.bytes);
  if (!prefix.whole && parsed.history.unreadable == 0) parsed.history.unreadable = 1;
  return parsed;
}

std::string record_text(HistoryRecord const& record) {
  std::string text(kHeadStart);
  text.append(std::to_string(record.number));
  if (record.kind == HistoryRecord::Kind::Save) {
    text.append(kHeadSave);
  } else {
    text.append(kHeadTakenBack).append(std::to_string(record.takes_back)).append(kHeadEnd);
  }
  text.append("\n").append(kWhen).append(one_line(record.when)).append("\n");
  text.append(kWritten).append(record.written_digest.empty() ? kNoFile : record.written_digest).append("\n");
  for (auto const& change : record.changes) text.append(kChange).append(one_line(change)).append("\n");
  for (auto const& taken : record.taken) text.append(kTaken).append(one_line(taken)).append("\n");
  for (auto const& [name, tablets] : record.packs) {
    text.append(kPack).append(std::to_string(tablets)).append(kPackUnit).append(one_line(name)).append("\n");
  }
  text.append(kBefore);
  if (!record.before) {
    text.append(kNoFile).append("\n");
  } else {
    std::string_view bytes = *record.before;
    text.append(std::to_string(bytes.size())).append(kBytesDigest);
    text.append(FileSnapshot::of_contents(bytes).digest).append("\n");
    for (;;) {
      std::size_t const end = bytes.find('\n');
      text.append(kStored).append(bytes.substr(0, end)).append("\n");
      if (end == std::string_view::npos) break;
      bytes.remove_prefix(end + 1);
    }
  }
  text.append(kEndStart).append(std::to_string(record.number)).append(kHeadEnd).append("\n");
  return text;
}

// Writes `bytes` as the whole history in one step, by a new file put at the name.
int replace_history(std::string const& path, std::string_view bytes, file_access::Deadline deadline) {
  TemporaryFile temporary(path, deadline);
  if (!temporary.valid()) return temporary.error();
  if (::fchmod(temporary.fd(), 0600) != 0) return errno;
  if (!write_all(temporary.fd(), bytes)) return errno;
  if (file_operations().fsync(temporary.fd()) != 0) return errno;
  if (file_operations().rename(temporary.path().c_str(), path.c_str()) != 0) return errno;
  temporary.release();
  sync_directory(folder_of(path));
  return 0;
}

// The history file open for appending, created with mode 0600 when missing, holding its
// exclusive lock; the name still leads to it.
struct LockedHistory {
  FileDescriptor file;
  int error = 0;
  std::string reason;  // our own, when not a system error
};

LockedHistory lock_history(std::string const& path, file_access::Deadline deadline) {
  for (;;) {
    struct stat named {};
    if (::stat(path.c_str(), &named) == 0) {
      if (S_ISDIR(named.st_mode)) return {{}, EISDIR, {}};
      if (!S_ISREG(named.st_mode)) return {{}, 0, file_access::kNotARegularFile};
    } else if (errno != ENOENT) {
      return {{}, errno, {}};
    }
    FileDescriptor file(::open(path.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600));
    if (!file.valid()) return {{}, errno, {}};
    struct stat opened {};
    if (::fstat(file.get(), &opened) != 0) return {{}, errno, {}};
    if (!S_ISREG(opened.st_mode)) return {{}, 0, file_access::kNotARegularFile};
    if (int const error = file_access::lock_until(file.get(), LOCK_EX, deadline); error != 0) {
      if (error == EWOULDBLOCK) return {{}, 0, kHistoryInUse};
      return {{}, error, {}};
    }
    // A rewrite may have put a new file at the name while we waited.
    struct stat now {};
    if (::stat(path.c_str(), &now) == 0 && file_access::same_file(now, opened)) return {std::move(file), 0, {}};
    if (std::chrono::steady_clock::now() >= deadline) return {{}, 0, kHistoryInUse};
  }
}

}  // namespace

std::string history_path(std::string_view supply_file) {
  return folder_of(std::string(supply_file)).append(kHistoryFileName);
}

History parse_history(std::string_view bytes) {
  Prefix prefix{FileState::read(), std::string(bytes.substr(0, kMostHistoryBytes)), bytes.size() <= kMostHistoryBytes};
  return parse_prefix(prefix).history;
}

History read_history(std::string const& path) {
  file_access::Deadline const deadline = std::chrono::steady_clock::now() + file_access::kLockWait;
  for (;;) {
    file_access::OpenedFile opened = file_access::open_regular_file(path, std::numeric_limits<std::size_t>::max());
    if (!opened.state.is_read()) return {std::move(opened.state), {}, 0};
    if (int const error = file_access::lock_until(opened.file.get(), LOCK_SH, deadline); error != 0) {
      return {FileState::unreadable(error == EWOULDBLOCK ? kHistoryInUse : system_reason(error)), {}, 0};
    }
    struct stat now {};
    if (::stat(path.c_str(), &now) == 0 && !file_access::same_file(now, opened.status)) {
      if (std::chrono::steady_clock::now() >= deadline) return {FileState::unreadable(kHistoryInUse), {}, 0};
      continue;
    }
    Prefix const prefix = read_prefix(opened.file.get(), kMostHistoryBytes);
    if (!prefix.state.is_read()) return {prefix.state, {}, 0};
    return parse_prefix(prefix).history;
  }
}

std::string append_history(std::string const& path, HistoryRecord const& record) {
  auto const failure = [&path](std::string_view reason) { return display_path(path) + ": " + std::string(reason); };
  file_access::Deadline const deadline = std::chrono::steady_clock::now() + file_access::kLockWait;
  LockedHistory const locked = lock_history(path, deadline);
  if (!locked.file.valid()) return failure(locked.error != 0 ? system_reason(locked.error) : locked.reason);
  int const fd = locked.file.get();

  Prefix const prefix = read_prefix(fd, kMostHistoryBytes);
  if (!prefix.state.is_read()) return failure(prefix.state.reason);
  Parsed const parsed = parse_prefix(prefix);
  std::vector<HistoryRecord> const& records = parsed.history.records;

  HistoryRecord numbered = record;
  numbered.number = records.empty() ? 1 : records.back().number + 1;
  std::string const text = record_text(numbered);
  if (text.size() > kMostHistoryBytes) return failure(kRecordTooLarge);

  if (records.size() < kMostHistoryRecords && parsed.complete_end + text.size() <= kMostHistoryBytes) {
    // Appended where the last complete record ends, a torn tail cut; a failing write leaves the
    // history as it was.
    if (::ftruncate(fd, static_cast<off_t>(parsed.complete_end)) != 0) return failure(system_reason(errno));
    if (!write_all(fd, text, static_cast<off_t>(parsed.complete_end)) || file_operations().fsync(fd) != 0) {
      int const error = errno;
      (void)::ftruncate(fd, static_cast<off_t>(parsed.complete_end));
      return failure(system_reason(error));
    }
    return {};
  }

  // The oldest records go, as many as the bounds need, and the rest is written anew.
  std::size_t keep_from = records.size() + 1 > kMostHistoryRecords ? records.size() + 1 - kMostHistoryRecords : 0;
  auto const start_of = [&parsed](std::size_t index) { return index == 0 ? 0 : parsed.record_end[index - 1]; };
  while (keep_from < records.size() && parsed.complete_end - start_of(keep_from) + text.size() > kMostHistoryBytes) {
    ++keep_from;
  }
  std::string bytes = prefix.bytes.substr(start_of(keep_from), parsed.complete_end - start_of(keep_from));
  bytes.append(text);
  if (int const error = replace_history(path, bytes, deadline); error != 0) return failure(system_reason(error));
  return {};
}

}  // namespace storage
