#pragma once

#include <string>

namespace testing_support {

// The bytes of the test fixture `name` from FIXTURES_DIR. A fixture is never expected to be
// missing, so one that cannot be read throws, naming its path, and fails its test there.
std::string read_fixture(std::string const& name);
// Reads every fixture into memory, for a process about to give up the right to enter the
// source tree (a checkout under a directory only root may enter); later reads come from there.
void preload_fixtures();

}  // namespace testing_support
