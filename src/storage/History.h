#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/FileState.h"

// The history of saves: one record per successful save of the supply file, or per save taken
// back, kept beside the supply file in a plain text file that a person can read and the program
// reads back strictly.
namespace storage {

// The history's name, in the supply file's folder.
inline constexpr std::string_view kHistoryFileName = "Tabletten-Verlauf.txt";
// The history keeps at most the newest kMostHistoryRecords records and kMostHistoryBytes bytes.
inline constexpr std::size_t kMostHistoryRecords = 1000;
inline constexpr std::size_t kMostHistoryBytes = std::size_t{2} << 20;

// The history's path beside the supply file at `supply_file`.
std::string history_path(std::string_view supply_file);

struct HistoryRecord {
  enum class Kind { Save, TakenBack };
  Kind kind = Kind::Save;
  std::size_t number = 0;      // counts up from 1 through the history's life; never reused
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
  std::vector<HistoryRecord> records;  // oldest first, every complete record up to the first damage
  std::size_t unreadable = 0;          // records (or pieces of them) after that, which could not be read
};

// The history in `bytes`, as read_history reads a file holding them; `file` is Read.
History parse_history(std::string_view bytes);

// Reads the history at `path`, never trusting it: a record torn by a crash, edited by hand,
// truncated, holding junk, or beyond kMostHistoryBytes ends the reading there and is counted in
// `unreadable`. Never blocks for longer than the supply file's lock wait.
History read_history(std::string const& path);

// Appends `record` after the last complete record, dropping the oldest ones beyond the bounds,
// under the history's own exclusive lock, creating the file with mode 0600. "" when done, else
// the path and the German reason it failed. The record's `number` is given under the lock, as the
// last complete record's number + 1 (1 for the first), so the caller's is not used. Text lines
// hold no line break: one in a change, a taken line, a name or the time is written as a space.
std::string append_history(std::string const& path, HistoryRecord const& record);

}  // namespace storage
