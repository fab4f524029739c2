#pragma once

#include <string>

namespace storage {

// The system's reason for an error number, in German whatever the process locale, since the
// window speaks German; the system's own text where no German catalogue is installed.
std::string system_reason(int error);

}  // namespace storage
