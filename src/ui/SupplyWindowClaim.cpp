#include "ui/SupplyWindowClaim.h"

#include <string>

#include "program/ProgramLocation.h"
#include "program/SupplyFileLocation.h"

namespace ui {

SupplyWindowClaim::SupplyWindowClaim()
    : self_(program::this_process()),
      claim_(program::window_selection_name(program::supply_file_location(program::program_directory()).path),
             program::raise_message_name(), self_.pid, self_.host) {}

bool SupplyWindowClaim::raised_open_window(std::chrono::milliseconds longest_wait) {
  auto const believe = [this](long pid, std::string const& host) {
    return program::owner_believed({.pid = pid, .host = host}, program::process_identity(pid), self_);
  };
  return claim_.raise_owner_or_own(believe, longest_wait);
}

}  // namespace ui
