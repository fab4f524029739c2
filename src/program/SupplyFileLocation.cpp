#include "program/SupplyFileLocation.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "program/BuildFacts.h"
#include "program/UserFolders.h"
#include "storage/SupplyFile.h"

namespace program {
namespace {

constexpr SupplyFilePlace kBuildPlace =
    kSupplyFileInDataHome ? SupplyFilePlace::DataHome : SupplyFilePlace::BesideProgram;

constexpr std::string_view kDataFolderName = "tabletten/";

// The user's data folder for the supply file, with a trailing "/"; nullopt when neither
// variable names an absolute path.
std::optional<std::string> data_folder(std::optional<std::string_view> xdg_data_home,
                                       std::optional<std::string_view> home) {
  if (is_absolute(xdg_data_home)) return as_folder(*xdg_data_home) + std::string(kDataFolderName);
  if (is_absolute(home)) return as_folder(*home) + ".local/share/" + std::string(kDataFolderName);
  return std::nullopt;
}

// access() judges as a save will find it: root may write into a folder without write bits,
// though not on a read-only file system.
bool may_write_folder(std::string const& directory) {
  return ::access(directory.empty() ? "." : directory.c_str(), W_OK) == 0;
}

bool is_readable_file(std::string const& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

std::optional<std::string_view> variable(char const* name) {
  char const* value = std::getenv(name);
  return value != nullptr ? std::optional<std::string_view>(value) : std::nullopt;
}

}  // namespace

SupplyFileLocation locate_supply_file(SupplyFilePlace place, std::string const& program_directory,
                                      std::optional<std::string_view> xdg_data_home,
                                      std::optional<std::string_view> home) {
  std::string beside = storage::supply_file_path(program_directory);
  std::optional<std::string> const data = data_folder(xdg_data_home, home);
  // Without any home to write to, the program's folder is the only place left.
  if (!data) return {std::move(beside), false};
  if (place == SupplyFilePlace::BesideProgram && (may_write_folder(program_directory) || is_readable_file(beside))) {
    return {std::move(beside), false};
  }
  return {storage::supply_file_path(*data), true};
}

SupplyFileLocation supply_file_location(std::string const& program_directory) {
  // A process started without HOME (by a service, say) still has a home of its own.
  std::optional<std::string> const home = home_folder();
  std::optional<std::string_view> const home_text = home ? std::optional<std::string_view>(*home) : std::nullopt;
  return locate_supply_file(kBuildPlace, program_directory, variable("XDG_DATA_HOME"), home_text);
}

}  // namespace program
