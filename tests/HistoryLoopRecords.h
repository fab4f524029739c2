#pragma once

#include <string>

#include "storage/History.h"

namespace testing_support {

// The record that appending process `writer` appends as its `index`th: its change line names
// both, and its stored file, of several lines and a few pages, is made of them, so a record torn
// or mixed with another cannot pass for one.
inline storage::HistoryRecord loop_record(int writer, long index) {
  storage::HistoryRecord record;
  record.when = "01.02.2027 10:00:00";
  std::string const mark = std::to_string(writer) + ":" + std::to_string(index);
  record.changes = {mark};
  std::string before;
  while (before.size() < 1500) before += "Vorrat" + mark + "=" + std::to_string(before.size()) + "\r\n";
  record.before = before;
  return record;
}

}  // namespace testing_support
