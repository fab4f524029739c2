#include "storage/CalendarFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "storage/DisplayPath.h"
#include "storage/SupplyFolder.h"
#include "storage/SystemReason.h"
#include "storage/WholeFileWrite.h"

namespace storage {
namespace {

// What the user's calendar shows of the user's medications is nobody else's to read.
constexpr mode_t kCalendarFileMode = 0600;

std::string failure(std::string const& path, int error) { return display_path(path) + ": " + system_reason(error); }

}  // namespace

std::string calendar_file_path(std::string const& supply_path) {
  return folder_of(supply_path) + std::string(kCalendarFileName);
}

bool calendar_file_there(std::string const& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0;
}

std::string write_calendar_file(std::string const& path, std::string_view text) {
  int const error = write_whole_file(path, text, kCalendarFileMode);
  return error == 0 ? std::string() : failure(path, error);
}

std::string remove_calendar_file(std::string const& path) {
  if (unlink(path.c_str()) == 0) return {};
  int const error = errno;
  return error == ENOENT ? std::string() : failure(path, error);
}

}  // namespace storage
