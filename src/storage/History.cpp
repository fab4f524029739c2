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
// A stored line ending in blanks is closed by a mark, and an empty one is the bare mark, so that
// an editor trimming trailing blanks leaves every line of a record as written.
constexpr std::string_view kStoredBlankEnd = "|| ";
constexpr char kStoredClose = '|';
constexpr std::string_view kStoredEmpty = "|";

// A number whose successor cannot be counted: no record has it.
constexpr std::size_t kNoNumber = std::numeric_limits<std::size_t>::max();

constexpr char const* kHistoryInUse = "Der Verlauf wird gerade von einem anderen Programm benutzt";
constexpr char const* kRecordTooLarge = "Der Eintrag ist größer, als der Verlauf fassen kann";
constexpr char const* kNoNumberLeft = "Der Verlauf hat keine Eintragsnummer mehr frei";
constexpr char const* kSymbolicLink = "Ist eine symbolische Verknüpfung, der der Verlauf nicht folgt";
constexpr char const* kMoreThanOneLink = "Die Datei hat mehr als einen harten Link";
constexpr char const* kOtherOwner = "Die Datei gehört einem anderen Benutzer";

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

// Walks the text line by line from `at`; a last line without its line feed is no whole line.
class Lines {
 public:
  Lines(std::string_view text, std::size_t at) : text_(text), at_(at) {}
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

// A field whose text may be empty: trimmed of its trailing blank, "Änderung: " is "Änderung:".
bool take_field(std::string_view& line, std::string_view prefix) {
  if (take_prefix(line, prefix)) return true;
  if (!prefix.ends_with(' ') || line != prefix.substr(0, prefix.size() - 1)) return false;
  line = {};
  return true;
}

// The supply file's line that a stored line holds; nullopt for a line that is none.
std::optional<std::string_view> stored_line(std::string_view line) {
  if (line == kStoredEmpty) return std::string_view{};
  if (line.starts_with(kStoredBlankEnd) && line.size() > kStoredBlankEnd.size() && line.back() == kStoredClose) {
    return line.substr(kStoredBlankEnd.size(), line.size() - kStoredBlankEnd.size() - 1);
  }
  if (line.starts_with(kStored)) return line.substr(kStored.size());
  return std::nullopt;
}

void append_stored_line(std::string& text, std::string_view line) {
  if (line.empty()) {
    text.append(kStoredEmpty);
  } else if (line.back() == ' ' || line.back() == '\t') {
    text.append(kStoredBlankEnd).append(line).push_back(kStoredClose);
  } else {
    text.append(kStored).append(line);
  }
  text.push_back('\n');
}

// One record from its head line to its end line; nullopt when it is torn or does not add up.
std::optional<HistoryRecord> parse_record(Lines& lines) {
  HistoryRecord record;
  auto line = lines.next();
  if (!line || !take_prefix(*line, kHeadStart)) return std::nullopt;
  std::size_t const colon = line->find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  auto const number = number_in(line->substr(0, colon));
  if (!number || *number == 0 || *number == kNoNumber) return std::nullopt;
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

  for (line = lines.next(); line && take_field(*line, kChange); line = lines.next()) {
    record.changes.emplace_back(*line);
  }
  for (; line && take_field(*line, kTaken); line = lines.next()) record.taken.emplace_back(*line);
  for (; line && take_prefix(*line, kPack); line = lines.next()) {
    // A pack without a name, trimmed of its trailing blank, ends in the bare unit.
    std::string_view const bare_unit = kPackUnit.substr(0, kPackUnit.size() - 1);
    std::size_t const unit = line->find(kPackUnit);
    std::string_view count;
    std::string_view name;
    if (unit != std::string_view::npos) {
      count = line->substr(0, unit);
      name = line->substr(unit + kPackUnit.size());
    } else if (line->ends_with(bare_unit)) {
      count = line->substr(0, line->size() - bare_unit.size());
    } else {
      return std::nullopt;
    }
    auto const tablets = number_in(count);
    if (!tablets || *tablets > static_cast<std::size_t>(std::numeric_limits<int>::max())) return std::nullopt;
    record.packs.emplace_back(std::string(name), static_cast<int>(*tablets));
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
    while (auto const peeked = lines.peek()) {
      std::optional<std::string_view> const stored = stored_line(*peeked);
      if (!stored) break;
      if (!first) bytes.push_back('\n');
      first = false;
      bytes.append(*stored);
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

// A stretch of the history's bytes: a complete record, or damage between or after them.
struct Piece {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool record = false;
  std::size_t after = 0;  // the number of the last record before it; 0 for none
};

struct Parsed {
  History history;
  std::vector<Piece> pieces;  // in the file's order, a torn tail left out
  std::size_t kept_end = 0;   // where a torn tail begins, else the end
  std::size_t highest = 0;    // the highest number in a record or a piece of damage
  bool damaged = false;       // a piece of damage among the pieces
};

// Record heads in `piece`, where a reading would try to begin a record.
std::size_t heads_in(std::string_view piece) {
  std::size_t heads = 0;
  for (std::size_t at = piece.find(kHeadStart); at != std::string_view::npos; at = piece.find(kHeadStart, at + 1)) {
    ++heads;
  }
  return heads;
}

// The highest record number that a head or end line in damage names, so that no number a person
// may still find in the side file is given again.
std::size_t highest_named(std::string_view piece) {
  std::size_t highest = 0;
  for (std::string_view const mark : {kHeadStart, kEndStart}) {
    for (std::size_t at = piece.find(mark); at != std::string_view::npos; at = piece.find(mark, at + 1)) {
      std::string_view const rest = piece.substr(at + mark.size());
      std::size_t value = 0;
      auto const [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
      if (error == std::errc{} && value != kNoNumber) highest = std::max(highest, value);
    }
  }
  return highest;
}

// What a crash in the middle of an append leaves: the start of one record, never its end line
// whole (an editor may take the last line feed), and no other record head.
bool is_torn_tail(std::string_view tail) {
  if (!tail.starts_with(kHeadStart) && !kHeadStart.starts_with(tail)) return false;
  if (tail.find(kHeadStart, 1) != std::string_view::npos) return false;
  std::string const end_line = std::string("\n").append(kEndStart);
  std::size_t const end = tail.find(end_line);
  if (end == std::string_view::npos) return true;
  std::string_view const rest = tail.substr(end + 1);
  return rest.find('\n') == std::string_view::npos && !rest.ends_with(kHeadEnd);
}

// A record as found in the bytes, before the order of numbers is looked at.
struct Found {
  std::size_t begin = 0;
  std::size_t end = 0;
  HistoryRecord record;
};

// Which of the records found are read: the longest run rising in number, in the file's order, so
// that a record pasted twice or given a wrong number costs only itself and none around it.
std::vector<bool> rising_run(std::vector<Found> const& found) {
  std::vector<std::size_t> tails;  // per run length, the index of the record ending the lowest such run
  std::vector<std::size_t> before(found.size(), found.size());
  for (std::size_t i = 0; i < found.size(); ++i) {
    auto const place = std::lower_bound(tails.begin(), tails.end(), found[i].record.number,
                                        [&found](std::size_t t, std::size_t n) { return found[t].record.number < n; });
    if (place != tails.begin()) before[i] = *(place - 1);
    if (place == tails.end()) {
      tails.push_back(i);
    } else {
      *place = i;
    }
  }
  std::vector<bool> read(found.size(), false);
  for (std::size_t i = tails.empty() ? found.size() : tails.back(); i < found.size(); i = before[i]) read[i] = true;
  return read;
}

// `bytes` from the file's start, or from within it when `from_start` is false: then what comes
// before the first record head is the end of an older record and not read.
Parsed parse(std::string_view bytes, bool from_start) {
  Parsed parsed;
  parsed.history.file = FileState::read();
  std::size_t const start = from_start ? 0 : std::min(bytes.find(kHeadStart), bytes.size());
  if (start > 0) parsed.history.unreadable = 1;

  std::vector<Found> found;
  for (std::size_t at = start; at < bytes.size();) {
    Lines lines(bytes, at);
    if (bytes.substr(at).starts_with(kHeadStart)) {
      if (std::optional<HistoryRecord> record = parse_record(lines)) {
        found.push_back({at, lines.at(), std::move(*record)});
        at = lines.at();
        continue;
      }
    }
    // A head may stand anywhere: damage can take the line feed before it.
    at = std::min(bytes.find(kHeadStart, at + 1), bytes.size());
  }

  std::vector<bool> const read = rising_run(found);
  std::size_t previous = 0;
  std::size_t end = start;  // of the last record read
  auto const add_damage = [&](std::size_t begin, std::size_t until) {
    std::string_view const piece = bytes.substr(begin, until - begin);
    parsed.pieces.push_back({begin, until, false, previous});
    parsed.history.unreadable += std::max<std::size_t>(heads_in(piece), 1);
    parsed.highest = std::max(parsed.highest, highest_named(piece));
    parsed.damaged = true;
  };
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (!read[i]) continue;
    if (found[i].begin > end) add_damage(end, found[i].begin);
    parsed.pieces.push_back({found[i].begin, found[i].end, true, previous});
    previous = found[i].record.number;
    end = found[i].end;
    parsed.history.records.push_back(std::move(found[i].record));
  }
  parsed.kept_end = bytes.size();
  if (end < bytes.size()) {
    if (is_torn_tail(bytes.substr(end))) {
      parsed.kept_end = end;
      ++parsed.history.unreadable;
    } else {
      add_damage(end, bytes.size());
    }
  }
  parsed.highest = std::max(parsed.highest, previous);
  return parsed;
}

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
      append_stored_line(text, bytes.substr(0, end));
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

// Which pieces a rewrite keeps: from `first` on, the oldest records beyond the bounds dropped
// with the damage between them; damage kept in place counts against the bounds.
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
  while (records[first] > 0 &&
         (records[first] + 1 > kMostHistoryRecords || bytes[first] + record_bytes > kMostHistoryBytes)) {
    while (!pieces[first].record) ++first;
    ++first;
  }
  return first;
}

std::string describe_piece(Piece const& piece) {
  std::string text = std::to_string(piece.end - piece.begin) + " Bytes ";
  return text +
         (piece.after == 0 ? std::string("vor dem ersten Eintrag") : "nach Eintrag " + std::to_string(piece.after));
}

// Adds the damage from `first` on to the side file, each piece behind a line telling whence and
// when; "" when it is there, synced, else the reason it is not.
std::string set_aside(std::string const& side_path, std::string_view bytes, std::vector<Piece> const& pieces,
                      std::size_t first, std::string_view when) {
  std::string text;
  for (std::size_t i = first; i < pieces.size(); ++i) {
    Piece const& piece = pieces[i];
    if (piece.record) continue;
    text.append("== Beiseitegelegt am ").append(one_line(when)).append(" aus ").append(kHistoryFileName);
    text.append(": ").append(describe_piece(piece)).append(" ==\n");
    text.append(bytes.substr(piece.begin, piece.end - piece.begin));
    if (text.back() != '\n') text.push_back('\n');
  }
  file_access::OpenedFile const side = open_own_file(side_path, O_WRONLY | O_CREAT);
  if (!side.state.is_read()) return side.state.reason;
  auto const size = static_cast<off_t>(side.status.st_size);
  if (!write_all(side.file.get(), text, size) || file_operations().fsync(side.file.get()) != 0) {
    int const error = errno;
    (void)::ftruncate(side.file.get(), size);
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

History parse_history(std::string_view bytes) {
  std::size_t const skipped = bytes.size() > kMostHistoryReadBytes ? bytes.size() - kMostHistoryReadBytes : 0;
  return parse(bytes.substr(skipped), skipped == 0).history;
}

History read_history(std::string const& path) {
  file_access::Deadline const deadline = std::chrono::steady_clock::now() + file_access::kLockWait;
  file_access::OpenedFile const opened = lock_history(path, O_RDONLY, LOCK_SH, deadline);
  if (opened.state.kind == FileState::Kind::Missing) return {FileState{}, {}, 0};
  if (!opened.state.is_read()) return {opened.state, {}, 0};
  Window const window = read_window(opened.file.get());
  if (!window.state.is_read()) return {window.state, {}, 0};
  return parse(window.bytes, window.skipped == 0).history;
}

HistoryAppend append_to_history(std::string const& path, HistoryRecord const& record) {
  auto const failure = [&path](std::string_view reason) { return display_path(path) + ": " + std::string(reason); };
  file_access::Deadline const deadline = std::chrono::steady_clock::now() + file_access::kLockWait;
  file_access::OpenedFile const locked = lock_history(path, O_RDWR | O_CREAT, LOCK_EX, deadline);
  if (!locked.state.is_read()) return {failure(locked.state.reason), {}};
  int const fd = locked.file.get();

  Window const window = read_window(fd);
  if (!window.state.is_read()) return {failure(window.state.reason), {}};
  Parsed const parsed = parse(window.bytes, window.skipped == 0);
  std::size_t const records = parsed.history.records.size();

  if (parsed.highest + 1 >= kNoNumber) return {failure(kNoNumberLeft), {}};
  HistoryRecord numbered = record;
  numbered.number = parsed.highest + 1;
  std::string const text = record_text(numbered);
  if (text.size() > kMostHistoryBytes) return {failure(kRecordTooLarge), {}};

  if (!parsed.damaged && window.skipped == 0 && records < kMostHistoryRecords &&
      parsed.kept_end + text.size() <= kMostHistoryBytes) {
    // Appended where the last complete record ends, a torn tail cut; a failing write leaves the
    // history as it was.
    if (::ftruncate(fd, static_cast<off_t>(parsed.kept_end)) != 0) return {failure(system_reason(errno)), {}};
    if (!write_all(fd, text, static_cast<off_t>(parsed.kept_end)) || file_operations().fsync(fd) != 0) {
      int const error = errno;
      (void)::ftruncate(fd, static_cast<off_t>(parsed.kept_end));
      return {failure(system_reason(error)), {}};
    }
    return {};
  }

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
  if (int const error = replace_history(path, bytes, deadline); error != 0) {
    return {failure(system_reason(error)), note};
  }
  return {{}, note};
}

}  // namespace storage
