// The history as a file: read under a shared lock, appended to under an exclusive one, kept
// within its bounds, its damage moved to the side file, and never written through a link or
// into a file of another user.
#include "storage/History.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>

#include "storage/DisplayPath.h"
#include "storage/FileAccess.h"
#include "storage/FileDescriptor.h"
#include "storage/FileOperations.h"
#include "storage/HistoryFormat.h"
#include "storage/SupplyFolder.h"
#include "storage/SystemReason.h"
#include "storage/WholeFileWrite.h"

namespace storage {
namespace {

using history_format::describe_piece;
using history_format::kNoNumber;
using history_format::Parsed;
using history_format::Piece;

constexpr char const* kHistoryInUse = "Der Verlauf wird gerade von einem anderen Programm benutzt";
constexpr char const* kRecordTooLarge = "Der Eintrag ist größer, als der Verlauf fassen kann";
constexpr char const* kNoNumberLeft = "Der Verlauf hat keine Eintragsnummer mehr frei";

// The last kMostHistoryReadBytes of the file at most; `skipped` counts the bytes before them.
struct Window {
  FileState state;
  std::string bytes;
  std::size_t skipped = 0;
};

Window read_window(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return {FileState::unreadable(system_reason(errno)), {}, 0};
  auto const size = static_cast<std::size_t>(status.st_size);
  std::size_t const skipped = size > kMostHistoryReadBytes ? size - kMostHistoryReadBytes : 0;
  file_access::WholeFile read = file_access::read_at_most(fd, kMostHistoryReadBytes, static_cast<off_t>(skipped));
  return {std::move(read.state), std::move(read.bytes), skipped};
}

constexpr char const* kSymbolicLink = "Ist eine symbolische Verknüpfung, der der Verlauf nicht folgt";
constexpr char const* kMoreThanOneLink = "Die Datei hat mehr als einen harten Link";
constexpr char const* kOtherOwner = "Die Datei gehört einem anderen Benutzer";

// Cuts a file back to the size it had before a write that failed. The failure reported is the
// write's, which came first; a cut that fails as well changes nothing of that.
void cut_back(int fd, off_t size) { [[maybe_unused]] int const cut = ::ftruncate(fd, size); }

// Opens `path` with `flags` as a file only this user writes: never through a symbolic link,
// never a device or a FIFO (looked at before opening, as opening one can block or act), and for
// writing only a file of this user with no other name, so that nothing else is written through it.
file_access::OpenedFile open_own_file(std::string const& path, int flags) {
  using file_access::OpenedFile;
  auto const fail = [](std::string reason) { return OpenedFile{FileState::unreadable(std::move(reason)), {}, {}}; };
  auto const fail_with = [](int error) {
    FileState::Kind const kind = error == ENOENT ? FileState::Kind::Missing : FileState::Kind::Unreadable;
    return OpenedFile{{kind, system_reason(error)}, {}, {}};
  };
  bool const writing = (flags & O_ACCMODE) != O_RDONLY;
  struct stat named {};
  if (::lstat(path.c_str(), &named) == 0) {
    if (S_ISLNK(named.st_mode)) return fail(kSymbolicLink);
    if (S_ISDIR(named.st_mode)) return fail_with(EISDIR);
    if (!S_ISREG(named.st_mode)) return fail(file_access::kNotARegularFile);
  } else if (errno != ENOENT || (flags & O_CREAT) == 0) {
    return fail_with(errno);
  }
  OpenedFile own;
  own.file = FileDescriptor(::open(path.c_str(), flags | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0600));
  if (!own.file.valid()) {
    int const error = errno;
    return error == ELOOP ? fail(kSymbolicLink) : fail_with(error);
  }
  if (::fstat(own.file.get(), &own.status) != 0) return fail_with(errno);
  if (!S_ISREG(own.status.st_mode)) return fail(file_access::kNotARegularFile);
  if (writing && own.status.st_nlink > 1) return fail(kMoreThanOneLink);
  if (writing && own.status.st_uid != ::geteuid()) return fail(kOtherOwner);
  // Only this user reads what a history holds of the supply file.
  mode_t const mode = own.status.st_mode & 07777;
  if (writing && (mode & ~mode_t{0600}) != 0 && ::fchmod(own.file.get(), mode & 0600) != 0) return fail_with(errno);
  own.state = FileState::read();
  return own;
}

// The history file at `path` opened with `flags` (with O_CREAT: created with mode 0600 when
// missing), holding its lock `operation`; the name still leads to it.
file_access::OpenedFile lock_history(std::string const& path, int flags, int operation,
                                     file_access::Deadline deadline) {
  return file_access::open_locked(
      path, [&path, flags] { return open_own_file(path, flags); }, {operation, false, kHistoryInUse}, deadline);
}

// What this process last found or left in a history that was whole, with no damage and no torn
// tail: a later append that finds the same bytes there knows its records' count and highest
// number without reading a record, so that an append costs one record. The bytes are known by
// the hash of a prefix and, after it, the records this process appended since, as they are.
struct Known {
  std::string path;
  std::size_t prefix_size = 0;
  std::size_t prefix_hash = 0;
  std::string appended;
  std::size_t records = 0;
  std::size_t highest = 0;
};

// Appended records are kept as they are up to this size, then folded into the prefix's hash.
constexpr std::size_t kMostKnownAppended = std::size_t{256} << 10;

std::mutex known_mutex;
std::optional<Known> known_history;

std::size_t hash_of(std::string_view bytes) { return std::hash<std::string_view>{}(bytes); }

void remember(std::string const& path, std::string_view prefix, std::string appended, std::size_t records,
              std::size_t highest) {
  std::lock_guard<std::mutex> const hold(known_mutex);
  known_history = Known{path, prefix.size(), hash_of(prefix), std::move(appended), records, highest};
}

void remember(std::string const& path, Window const& window, Parsed const& parsed) {
  if (window.skipped != 0 || parsed.damaged || parsed.kept_end != window.bytes.size()) return;
  remember(path, window.bytes, {}, parsed.history.records.size(), parsed.highest);
}

// What a history holding `window` is known to hold, when this process has seen these bytes.
std::optional<Known> known_as(std::string const& path, Window const& window) {
  std::lock_guard<std::mutex> const hold(known_mutex);
  if (!known_history || window.skipped != 0 || known_history->path != path) return std::nullopt;
  Known const& known = *known_history;
  std::string_view const bytes = window.bytes;
  if (bytes.size() != known.prefix_size + known.appended.size() || bytes.substr(known.prefix_size) != known.appended ||
      hash_of(bytes.substr(0, known.prefix_size)) != known.prefix_hash) {
    return std::nullopt;
  }
  return known;
}

// After `text` was appended to the history, which held `before`, known or not.
void remember_appended(std::string const& path, std::string_view before, std::optional<Known> known,
                       std::string_view text, std::size_t records, std::size_t highest) {
  if (!known || known->appended.size() + text.size() > kMostKnownAppended) {
    remember(path, before, std::string(text), records, highest);
    return;
  }
  known->appended.append(text);
  known->records = records;
  known->highest = highest;
  std::lock_guard<std::mutex> const hold(known_mutex);
  known_history = std::move(known);
}

// Which pieces a rewrite keeps: from `first` on. Past a bound the oldest records go, with the
// damage between them, down to the bounds after a trim, so that the appends after it need no
// rewrite; damage kept in place counts against the bounds.
std::size_t first_kept(Parsed const& parsed, std::size_t record_bytes, bool damage_in_place) {
  std::vector<Piece> const& pieces = parsed.pieces;
  std::vector<std::size_t> bytes(pieces.size() + 1, 0);
  std::vector<std::size_t> records(pieces.size() + 1, 0);
  for (std::size_t i = pieces.size(); i-- > 0;) {
    bool const counted = pieces[i].record || damage_in_place;
    bytes[i] = bytes[i + 1] + (counted ? pieces[i].end - pieces[i].begin : 0);
    records[i] = records[i + 1] + (pieces[i].record ? 1 : 0);
  }
  std::size_t first = 0;
  if (records[0] + 1 <= kMostHistoryRecords && bytes[0] + record_bytes <= kMostHistoryBytes) return first;
  while (records[first] > 0 &&
         (records[first] + 1 > kHistoryRecordsAfterTrim || bytes[first] + record_bytes > kHistoryBytesAfterTrim)) {
    while (!pieces[first].record) ++first;
    ++first;
  }
  return first;
}

// Adds the damage from `first` on to the side file, each piece behind a line telling whence and
// when; "" when it is there, synced, else the reason it is not.
std::string set_aside(std::string const& side_path, std::string_view bytes, std::vector<Piece> const& pieces,
                      std::size_t first, std::string_view when) {
  std::string const text = history_format::set_aside_text(bytes, pieces, first, when);
  file_access::OpenedFile const side = open_own_file(side_path, O_WRONLY | O_CREAT);
  if (!side.state.is_read()) return side.state.reason;
  auto const size = static_cast<off_t>(side.status.st_size);
  if (!write_all(side.file.get(), text, size) || file_operations().fsync(side.file.get()) != 0) {
    int const error = errno;
    cut_back(side.file.get(), size);
    return system_reason(error);
  }
  sync_directory(folder_of(side_path));
  return {};
}

// The note for the window on damage set aside, listing each piece by where it was.
std::string set_aside_note(std::string const& path, std::string const& side_path, std::vector<Piece> const& pieces,
                           std::size_t first, std::string const& failure) {
  std::string list;
  for (std::size_t i = first; i < pieces.size(); ++i) {
    if (pieces[i].record) continue;
    if (!list.empty()) list.append(", ");
    list.append(describe_piece(pieces[i]));
  }
  if (!failure.empty()) {
    return display_path(path) + " ist beschädigt (" + list + " nicht lesbar). Das Beschädigte kann nicht nach " +
           display_path(side_path) + " verschoben werden: " + failure +
           ". Es bleibt im Verlauf; alle lesbaren Einträge sind erhalten.";
  }
  return display_path(path) + " war beschädigt: " + list + " waren nicht lesbar und stehen jetzt in " +
         display_path(side_path) + ". Alle lesbaren Einträge sind im Verlauf erhalten.";
}

}  // namespace

std::string history_path(std::string_view supply_file) {
  return folder_of(std::string(supply_file)).append(kHistoryFileName);
}

std::string history_set_aside_path(std::string_view history_file) {
  return folder_of(std::string(history_file)).append(kHistorySetAsideFileName);
}

History read_history(std::string const& path) {
  file_access::Deadline const deadline = std::chrono::steady_clock::now() + file_access::kLockWait;
  file_access::OpenedFile const opened = lock_history(path, O_RDONLY, LOCK_SH, deadline);
  if (opened.state.kind == FileState::Kind::Missing) return {FileState{}, {}, 0};
  if (!opened.state.is_read()) return {opened.state, {}, 0};
  Window const window = read_window(opened.file.get());
  if (!window.state.is_read()) return {window.state, {}, 0};
  Parsed parsed = history_format::parse(window.bytes, window.skipped == 0);
  remember(path, window, parsed);
  return std::move(parsed.history);
}

HistoryAppend append_to_history(std::string const& path, HistoryRecord const& record) {
  auto const failure = [&path](std::string_view reason) { return display_path(path) + ": " + std::string(reason); };
  file_access::Deadline const deadline = std::chrono::steady_clock::now() + file_access::kLockWait;
  file_access::OpenedFile const locked = lock_history(path, O_RDWR | O_CREAT, LOCK_EX, deadline);
  if (!locked.state.is_read()) return {failure(locked.state.reason), {}};
  int const fd = locked.file.get();

  Window const window = read_window(fd);
  if (!window.state.is_read()) return {failure(window.state.reason), {}};
  std::optional<Known> const known = known_as(path, window);
  std::optional<Parsed> read;
  if (!known) read = history_format::parse(window.bytes, window.skipped == 0);
  std::size_t const records = known ? known->records : read->history.records.size();
  std::size_t const highest = known ? known->highest : read->highest;
  std::size_t const kept_end = known ? window.bytes.size() : read->kept_end;
  bool const damaged = !known && read->damaged;

  if (highest + 1 >= kNoNumber) return {failure(kNoNumberLeft), {}};
  HistoryRecord numbered = record;
  numbered.number = highest + 1;
  std::string const text = history_format::record_text(numbered);
  if (text.size() > kMostHistoryBytes) return {failure(kRecordTooLarge), {}};

  if (!damaged && window.skipped == 0 && records < kMostHistoryRecords && kept_end + text.size() <= kMostHistoryBytes) {
    // Appended where the last complete record ends, a torn tail cut; a failing write leaves the
    // history as it was.
    if (::ftruncate(fd, static_cast<off_t>(kept_end)) != 0) return {failure(system_reason(errno)), {}};
    if (!write_all(fd, text, static_cast<off_t>(kept_end)) || file_operations().fsync(fd) != 0) {
      int const error = errno;
      cut_back(fd, static_cast<off_t>(kept_end));
      return {failure(system_reason(error)), {}};
    }
    remember_appended(path, std::string_view(window.bytes).substr(0, kept_end), known, text, records + 1,
                      numbered.number);
    return {};
  }

  if (!read) read = history_format::parse(window.bytes, window.skipped == 0);
  Parsed const& parsed = *read;
  // Written anew: damage goes to the side file first, so that it is kept somewhere at every
  // moment, and the oldest records go, as many as the bounds need.
  std::string note;
  bool damage_in_place = false;
  std::size_t first = first_kept(parsed, text.size(), false);
  bool const damage_kept = std::any_of(parsed.pieces.begin() + static_cast<std::ptrdiff_t>(first), parsed.pieces.end(),
                                       [](Piece const& piece) { return !piece.record; });
  if (damage_kept) {
    std::string const side_path = history_set_aside_path(path);
    if (std::string const reason = set_aside(side_path, window.bytes, parsed.pieces, first, numbered.when);
        !reason.empty()) {
      note = set_aside_note(path, side_path, parsed.pieces, first, reason);
      damage_in_place = true;
      first = first_kept(parsed, text.size(), true);
    } else {
      note = set_aside_note(path, side_path, parsed.pieces, first, {});
    }
  }
  std::string bytes;
  for (std::size_t i = first; i < parsed.pieces.size(); ++i) {
    Piece const& piece = parsed.pieces[i];
    if (piece.record || damage_in_place) bytes.append(window.bytes, piece.begin, piece.end - piece.begin);
  }
  bytes.append(text);
  // Only this user reads what a history holds of the supply file.
  if (int const error = write_whole_file(path, bytes, 0600); error != 0) {
    return {failure(system_reason(error)), note};
  }
  if (!damage_in_place) {
    std::size_t const kept =
        static_cast<std::size_t>(std::count_if(parsed.pieces.begin() + static_cast<std::ptrdiff_t>(first),
                                               parsed.pieces.end(), [](Piece const& piece) { return piece.record; }));
    remember(path, bytes, {}, kept + 1, numbered.number);
  }
  return {{}, note};
}

}  // namespace storage
