#pragma once

#include <string>

namespace program {

// The file this process runs from, even when it was renamed or replaced since it started.
inline constexpr char const* kRunningProgram = "/proc/self/exe";

// The path of the running program file; empty when the system does not tell.
std::string program_file();

// The directory of the running program file with a trailing "/", or empty when the system
// does not tell (the supply file's bare name then resolves against the working directory).
std::string program_directory();

}  // namespace program
