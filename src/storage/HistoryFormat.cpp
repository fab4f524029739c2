// The history of saves as plain text: each record from its head line to its end line, the
// supply file's earlier bytes as lines behind "| " with their count and digest, so that a
// crash, a truncation or a hand edit shows as a record that does not end or does not add up.
#include "storage/HistoryFormat.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>

#include "storage/SupplyFile.h"

namespace storage::history_format {
namespace {

// How each line of a record begins, and the words within its lines, as a person reads them:
// "== Eintrag 3: Speicherung ==" or "== Eintrag 4: Zurücknahme von Eintrag 3 ==" to
// "== Ende Eintrag 3 ==".
struct RecordMarks {
  std::string_view head = "== Eintrag ";
  std::string_view save = ": Speicherung ==";
  std::string_view taken_back = ": Zurücknahme von Eintrag ";
  std::string_view head_end = " ==";
  std::string_view end = "== Ende Eintrag ";
  std::string_view when = "Zeit: ";
  std::string_view written = "Geschrieben: ";
  std::string_view change = "Änderung: ";
  std::string_view taken = "Eingenommen: ";
  std::string_view pack = "Packung: ";
  std::string_view pack_unit = " Tabletten ";
  std::string_view before = "Vorher: ";
  std::string_view no_file = "keine Datei";
  std::string_view bytes_digest = " Bytes, SHA-256 ";
  std::string_view stored = "| ";
  // A stored line ending in blanks is closed by a mark, and an empty one is the bare mark, so
  // that an editor trimming trailing blanks leaves every line of a record as written.
  std::string_view stored_blank_end = "|| ";
  char stored_close = '|';
  std::string_view stored_empty = "|";
};
constexpr RecordMarks kMark{};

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
  [[nodiscard]] std::optional<std::string_view> peek() const {
    std::size_t const end = text_.find('\n', at_);
    if (end == std::string_view::npos) return std::nullopt;
    return text_.substr(at_, end - at_);
  }
  [[nodiscard]] std::size_t at() const { return at_; }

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
  if (line == kMark.stored_empty) return std::string_view{};
  if (line.starts_with(kMark.stored_blank_end) && line.size() > kMark.stored_blank_end.size() &&
      line.back() == kMark.stored_close) {
    return line.substr(kMark.stored_blank_end.size(), line.size() - kMark.stored_blank_end.size() - 1);
  }
  if (line.starts_with(kMark.stored)) return line.substr(kMark.stored.size());
  return std::nullopt;
}

void append_stored_line(std::string& text, std::string_view line) {
  if (line.empty()) {
    text.append(kMark.stored_empty);
  } else if (line.back() == ' ' || line.back() == '\t') {
    text.append(kMark.stored_blank_end).append(line).push_back(kMark.stored_close);
  } else {
    text.append(kMark.stored).append(line);
  }
  text.push_back('\n');
}

// The head line's number and kind into `record`; false when it is no head line.
bool parse_head(std::string_view line, HistoryRecord& record) {
  if (!take_prefix(line, kMark.head)) return false;
  std::size_t const colon = line.find(':');
  if (colon == std::string_view::npos) return false;
  auto const number = number_in(line.substr(0, colon));
  if (!number || *number == 0 || *number == kNoNumber) return false;
  record.number = *number;
  std::string_view kind = line.substr(colon);
  if (kind == kMark.save) {
    record.kind = HistoryRecord::Kind::Save;
    return true;
  }
  if (!take_prefix(kind, kMark.taken_back) || !kind.ends_with(kMark.head_end)) return false;
  auto const taken_back = number_in(kind.substr(0, kind.size() - kMark.head_end.size()));
  if (!taken_back || *taken_back == 0 || *taken_back >= record.number) return false;
  record.kind = HistoryRecord::Kind::TakenBack;
  record.takes_back = *taken_back;
  return true;
}

// A pack line's tablets and name, behind its mark.
std::optional<std::pair<std::string, int>> parse_pack(std::string_view line) {
  // A pack without a name, trimmed of its trailing blank, ends in the bare unit.
  std::string_view const bare_unit = kMark.pack_unit.substr(0, kMark.pack_unit.size() - 1);
  std::size_t const unit = line.find(kMark.pack_unit);
  std::string_view count;
  std::string_view name;
  if (unit != std::string_view::npos) {
    count = line.substr(0, unit);
    name = line.substr(unit + kMark.pack_unit.size());
  } else if (line.ends_with(bare_unit)) {
    count = line.substr(0, line.size() - bare_unit.size());
  } else {
    return std::nullopt;
  }
  auto const tablets = number_in(count);
  if (!tablets || *tablets > static_cast<std::size_t>(std::numeric_limits<int>::max())) return std::nullopt;
  return std::pair<std::string, int>(std::string(name), static_cast<int>(*tablets));
}

// The supply file's bytes that the lines after the "Vorher: " line `line` (behind its mark)
// store, checked against its count and digest; nullopt when they do not add up.
std::optional<std::string> parse_stored(std::string_view line, Lines& lines) {
  std::size_t const split = line.find(kMark.bytes_digest);
  if (split == std::string_view::npos) return std::nullopt;
  auto const size = number_in(line.substr(0, split));
  std::string_view const digest = line.substr(split + kMark.bytes_digest.size());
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
  return bytes;
}

// One record from its head line to its end line; nullopt when it is torn or does not add up.
std::optional<HistoryRecord> parse_record(Lines& lines) {
  HistoryRecord record;
  auto line = lines.next();
  if (!line || !parse_head(*line, record)) return std::nullopt;

  line = lines.next();
  if (!line || !take_prefix(*line, kMark.when) || !is_time(*line)) return std::nullopt;
  record.when = std::string(*line);

  line = lines.next();
  if (!line || !take_prefix(*line, kMark.written) || !(*line == kMark.no_file || is_digest(*line))) return std::nullopt;
  if (*line != kMark.no_file) record.written_digest = std::string(*line);

  for (line = lines.next(); line && take_field(*line, kMark.change); line = lines.next()) {
    record.changes.emplace_back(*line);
  }
  for (; line && take_field(*line, kMark.taken); line = lines.next()) record.taken.emplace_back(*line);
  for (; line && take_prefix(*line, kMark.pack); line = lines.next()) {
    auto pack = parse_pack(*line);
    if (!pack) return std::nullopt;
    record.packs.push_back(std::move(*pack));
  }

  if (!line || !take_prefix(*line, kMark.before)) return std::nullopt;
  if (*line != kMark.no_file) {
    record.before = parse_stored(*line, lines);
    if (!record.before) return std::nullopt;
  }

  line = lines.next();
  if (!line || !take_prefix(*line, kMark.end) || !line->ends_with(kMark.head_end)) return std::nullopt;
  if (number_in(line->substr(0, line->size() - kMark.head_end.size())) != record.number) return std::nullopt;
  return record;
}

// Record heads in `piece`, where a reading would try to begin a record.
std::size_t heads_in(std::string_view piece) {
  std::size_t heads = 0;
  for (std::size_t at = piece.find(kMark.head); at != std::string_view::npos; at = piece.find(kMark.head, at + 1)) {
    ++heads;
  }
  return heads;
}

// The highest record number that a head or end line in damage names, so that no number a person
// may still find in the side file is given again.
std::size_t highest_named(std::string_view piece) {
  std::size_t highest = 0;
  for (std::string_view const mark : {kMark.head, kMark.end}) {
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
  if (!tail.starts_with(kMark.head) && !kMark.head.starts_with(tail)) return false;
  if (tail.find(kMark.head, 1) != std::string_view::npos) return false;
  std::string const end_line = std::string("\n").append(kMark.end);
  std::size_t const end = tail.find(end_line);
  if (end == std::string_view::npos) return true;
  std::string_view const rest = tail.substr(end + 1);
  return rest.find('\n') == std::string_view::npos && !rest.ends_with(kMark.head_end);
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
}  // namespace

Parsed parse(std::string_view bytes, bool from_start) {
  Parsed parsed;
  parsed.history.file = FileState::read();
  std::size_t const start = from_start ? 0 : std::min(bytes.find(kMark.head), bytes.size());
  if (start > 0) parsed.history.unreadable = 1;

  std::vector<Found> found;
  for (std::size_t at = start; at < bytes.size();) {
    Lines lines(bytes, at);
    if (bytes.substr(at).starts_with(kMark.head)) {
      if (std::optional<HistoryRecord> record = parse_record(lines)) {
        found.push_back({at, lines.at(), std::move(*record)});
        at = lines.at();
        continue;
      }
    }
    // A head may stand anywhere: damage can take the line feed before it.
    at = std::min(bytes.find(kMark.head, at + 1), bytes.size());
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

std::string record_text(HistoryRecord const& record) {
  std::string text(kMark.head);
  text.append(std::to_string(record.number));
  if (record.kind == HistoryRecord::Kind::Save) {
    text.append(kMark.save);
  } else {
    text.append(kMark.taken_back).append(std::to_string(record.takes_back)).append(kMark.head_end);
  }
  text.append("\n").append(kMark.when).append(one_line(record.when)).append("\n");
  text.append(kMark.written).append(record.written_digest.empty() ? kMark.no_file : record.written_digest).append("\n");
  for (auto const& change : record.changes) text.append(kMark.change).append(one_line(change)).append("\n");
  for (auto const& taken : record.taken) text.append(kMark.taken).append(one_line(taken)).append("\n");
  for (auto const& [name, tablets] : record.packs) {
    text.append(kMark.pack).append(std::to_string(tablets)).append(kMark.pack_unit).append(one_line(name)).append("\n");
  }
  text.append(kMark.before);
  if (!record.before) {
    text.append(kMark.no_file).append("\n");
  } else {
    std::string_view bytes = *record.before;
    text.append(std::to_string(bytes.size())).append(kMark.bytes_digest);
    text.append(FileSnapshot::of_contents(bytes).digest).append("\n");
    for (;;) {
      std::size_t const end = bytes.find('\n');
      append_stored_line(text, bytes.substr(0, end));
      if (end == std::string_view::npos) break;
      bytes.remove_prefix(end + 1);
    }
  }
  text.append(kMark.end).append(std::to_string(record.number)).append(kMark.head_end).append("\n");
  return text;
}

std::string describe_piece(Piece const& piece) {
  std::string text = std::to_string(piece.end - piece.begin) + " Bytes ";
  return text +
         (piece.after == 0 ? std::string("vor dem ersten Eintrag") : "nach Eintrag " + std::to_string(piece.after));
}

std::string set_aside_text(std::string_view bytes, std::vector<Piece> const& pieces, std::size_t first,
                           std::string_view when) {
  std::string text;
  for (std::size_t i = first; i < pieces.size(); ++i) {
    Piece const& piece = pieces[i];
    if (piece.record) continue;
    text.append("== Beiseitegelegt am ").append(one_line(when)).append(" aus ").append(kHistoryFileName);
    text.append(": ").append(describe_piece(piece)).append(" ==\n");
    text.append(bytes.substr(piece.begin, piece.end - piece.begin));
    if (text.back() != '\n') text.push_back('\n');
  }
  return text;
}

}  // namespace storage::history_format

namespace storage {

History parse_history(std::string_view bytes) {
  std::size_t const skipped = bytes.size() > kMostHistoryReadBytes ? bytes.size() - kMostHistoryReadBytes : 0;
  return history_format::parse(bytes.substr(skipped), skipped == 0).history;
}

}  // namespace storage
