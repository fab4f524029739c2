#pragma once

#include <string>

namespace program {

// The directory of the running program file with a trailing "/", or empty when the system
// does not tell (the supply file's bare name then resolves against the working directory).
std::string program_directory();

}  // namespace program
