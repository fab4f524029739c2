#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace program {

// Where a build keeps the supply file.
enum class SupplyFilePlace {
  BesideProgram,  // in the program's folder while the user may write there
  DataHome,       // in the user's data folder, for every user: a packaged program never writes beside itself
};

// The supply file in use, and whether it lies in the user's data folder, which only the first
// save makes.
struct SupplyFileLocation {
  std::string path;
  bool in_data_home = false;
  bool operator==(SupplyFileLocation const&) const = default;
};

// The one decision where the supply file is. `program_directory` ends with "/", or is empty for
// the working directory; `xdg_data_home` and `home` are those variables, nullopt when unset.
// The data folder is $XDG_DATA_HOME/tabletten, or $HOME/.local/share/tabletten when
// XDG_DATA_HOME is not an absolute path. Beside the program, a folder the user may not write
// keeps only a readable file already there; without one the data folder is used. Looks at the
// program's folder and the file in it, as the user the process runs as; creates nothing.
SupplyFileLocation locate_supply_file(SupplyFilePlace place, std::string const& program_directory,
                                      std::optional<std::string_view> xdg_data_home,
                                      std::optional<std::string_view> home);

// locate_supply_file with this build's place and this process's environment.
SupplyFileLocation supply_file_location(std::string const& program_directory);

}  // namespace program
