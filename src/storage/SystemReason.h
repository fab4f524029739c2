#pragma once

#include <string>

namespace storage {

// The system's reason for an error number, in German and UTF-8 whatever the process locale once
// use_german_texts() has set the language, since the window speaks German; the system's own
// text where neither a German locale nor C.UTF-8 nor the German catalogue is installed.
std::string system_reason(int error);

}  // namespace storage
