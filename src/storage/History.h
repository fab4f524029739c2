#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/FileState.h"
#include "storage/HistoryBounds.h"

// The history of saves: one record per successful save of the supply file, or per save taken
// back, kept beside the supply file in a plain text file that a person can read and the program
// reads back strictly.
namespace storage {

// The history's name, in the supply file's folder.
inline constexpr std::string_view kHistoryFileName = "Tabletten-Verlauf.txt";
// Where an append moves what it finds damaged in the history, beside it, so that the history
// holds only records that can be read and nothing unreadable is thrown away.
inline constexpr std::string_view kHistorySetAsideFileName = "Tabletten-Verlauf-defekt.txt";
// An append past a bound drops the oldest records until the history, its new record included,
// holds no more than these, a tenth below the bounds, so that the next appends add to it as it is.
inline constexpr std::size_t kHistoryRecordsAfterTrim = kMostHistoryRecords / 10 * 9;
inline constexpr std::size_t kHistoryBytesAfterTrim = kMostHistoryBytes / 10 * 9;
// Of a larger history only the last kMostHistoryReadBytes are read: what lies before is older
// than anything the bounds keep.
inline constexpr std::size_t kMostHistoryReadBytes = std::size_t{16} << 20;

// The history's path beside the supply file at `supply_file`.
std::string history_path(std::string_view supply_file);
// The side file's path beside the history at `history_file`.
std::string history_set_aside_path(std::string_view history_file);

struct HistoryRecord {
  enum class Kind { Save, TakenBack };
  Kind kind = Kind::Save;
  // Counts up from 1 through the history's life, never reused; below SIZE_MAX, so that the next
  // one can always be counted.
  std::size_t number = 0;
  std::size_t takes_back = 0;  // TakenBack: the number of the record whose save it took back
  std::string when;            // local date and time, "dd.mm.yyyy hh:mm:ss" (supply::format_date_time)
  // The supply file's bytes just before this record's write; nullopt when there was no file.
  std::optional<std::string> before;
  // SHA-256 (hex, lower case) of the bytes this record's write left in the file; empty when it
  // left no file (a take-back of the save that created it).
  std::string written_digest;
  // What the write changed, against what the window showed after opening, one line each in
  // words, e.g. "Ramipril 5 mg: Vorrat 33 → 83 (+50)", "Reihenfolge der Zeilen geändert".
  std::vector<std::string> changes;
  // What was taken of each medication since the previous save, one line each, e.g.
  // "Ramipril 5 mg: 14 Tage, 14 Tabletten".
  std::vector<std::string> taken;
  // Packs added through "Packung hinzufügen …" in this write: medication name and tablets.
  std::vector<std::pair<std::string, int>> packs;
};

struct History {
  FileState file;                      // Missing is no fault: no save has been recorded yet
  std::vector<HistoryRecord> records;  // oldest first, every complete record, damage or not around it
  std::size_t unreadable = 0;          // records (or pieces of them) between or after those, which could not be read
};

// The history in `bytes`, as read_history reads a file holding them; `file` is Read.
History parse_history(std::string_view bytes);

// Reads the history at `path`, never trusting it: a record torn by a crash, edited by hand,
// truncated or holding junk is counted in `unreadable`, and reading goes on at the next record
// head. Numbers rise in the file's order: of records that do not, the longest rising run is read
// and the others are damage. A symbolic link or anything but a regular file is not read. Never
// blocks for longer than the supply file's lock wait.
History read_history(std::string const& path);

struct HistoryAppend {
  std::string error;  // "" when the record was appended, else the path and the German reason
  // What the append found damaged and moved to the side file, or why it could not, in German for
  // the window's error box; "" when the history held no damage.
  std::string set_aside;
};

// Appends `record` under the history's own exclusive lock, creating the file with mode 0600 and
// tightening a wider one to it. Only a torn tail (an unfinished last record, no record head
// after its start) is cut; unreadable pieces among the records go to the side file, and stay in
// the history only when they cannot be put there. Past a bound the oldest records are dropped
// down to the bounds after a trim. The record's `number` is given under the lock, above every
// number the history shows (1 for the first), so the caller's is not used. An append to a
// history whose bytes this process has read or written since reads no record of it. Refuses a
// symbolic link, a file with more than one link, one of another owner and anything but a regular
// file. Text lines hold no line break: one in a change, a taken line, a name or the time is
// written as a space.
[[nodiscard]] HistoryAppend append_to_history(std::string const& path, HistoryRecord const& record);

// append_to_history's error alone, for callers that show no note on damage set aside.
[[nodiscard]] inline std::string append_history(std::string const& path, HistoryRecord const& record) {
  return append_to_history(path, record).error;
}

}  // namespace storage
