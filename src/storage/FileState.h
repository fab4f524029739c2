#pragma once

#include <string>
#include <utility>

namespace storage {

// What a reading or a save finds at a path: nothing, a file whose bytes it reads, or something it
// cannot read. Loading, the snapshots a save compares with and the save itself all speak of the
// file in these terms.
struct FileState {
  enum class Kind { Missing, Read, Unreadable };
  Kind kind = Kind::Missing;
  std::string reason;  // German, when not Read: the system's reason or our own

  static FileState read() { return {Kind::Read, {}}; }
  static FileState unreadable(std::string reason) { return {Kind::Unreadable, std::move(reason)}; }
  [[nodiscard]] bool is_read() const { return kind == Kind::Read; }
};

}  // namespace storage
