#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "SavedValues.h"

namespace storage {

inline constexpr std::string_view kSupplyFileName = "Tabletten.ini";

// The supply file's path in `directory`, which is empty or ends with its separator.
std::string supply_file_path(std::string_view directory);

enum class LoadStatus {
  Loaded,      // opened and read to its end
  Missing,     // does not exist
  Unreadable,  // exists but cannot be opened
  ReadFailed,  // opened, but reading failed part-way; values read before stay set
};

struct LoadResult {
  LoadStatus status = LoadStatus::Loaded;
  std::string reason;  // the system's reason when not Loaded
};

// Sets the value of every key the file holds; keys it lacks keep their value. The last
// occurrence of a key wins; lines end at LF, CR or CR LF; a leading UTF-8 byte-order mark is
// skipped; other lines are ignored.
LoadResult LoadSupplyFile(std::string const& path, SavedValues& values);

// Feeds the file's bytes in pieces of any size; the same rules as LoadSupplyFile.
class SupplyFileParser {
 public:
  explicit SupplyFileParser(SavedValues& values) : values_(values) {}
  void feed(std::string_view bytes);
  void finish();

 private:
  void take_line(std::string_view line);

  SavedValues& values_;
  std::string partial_line_;
  bool at_file_start_ = true;
  bool skip_line_feed_ = false;  // the last piece ended with CR; a following LF ends nothing
};

// The lines from which the supply file is written.
using LineBuffer = std::vector<std::string>;

struct SaveResult {
  bool ok = true;
  std::string error;  // names the path and the system's reason when not ok
};

// Fills `lines` with the save date and the rows that have a name, in file order.
void fill_line_buffer(LineBuffer& lines, std::string_view save_date, SavedValues const& values);

// Writes the file anew from the save date and the row texts, replacing it in one step: the old
// file stays byte for byte as it was unless the new one is complete on disk. A symbolic link
// stays and its target is replaced.
SaveResult SaveSupplyFile(std::string const& path, std::string_view save_date, SavedValues const& values,
                          LineBuffer& lines);

}  // namespace storage
