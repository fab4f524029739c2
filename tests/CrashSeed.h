#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

// The seed of a crash test's randomness: TABLETTEN_CRASH_SEED when it is set to a number, so that
// a failing run can be repeated, else the clock's, so that every run tries other moments.
namespace testing_support {

inline unsigned crash_seed() {
  if (char const* const given = std::getenv("TABLETTEN_CRASH_SEED"); given != nullptr && *given != '\0') {
    char* end = nullptr;
    unsigned long const value = std::strtoul(given, &end, 10);
    if (*end == '\0') return static_cast<unsigned>(value);
    ADD_FAILURE() << "TABLETTEN_CRASH_SEED is no number: " << given;
  }
  return static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// What every failure of a crash test says, so that its run can be repeated.
inline std::string crash_seed_note(unsigned seed) {
  return "seed " + std::to_string(seed) + " (TABLETTEN_CRASH_SEED=" + std::to_string(seed) + " repeats it)";
}

}  // namespace testing_support
