#pragma once

#include <clocale>
#include <string>

namespace testing_support {

// Restores the process locale.
class ScopedLocale {
 public:
  ScopedLocale() : previous_(std::setlocale(LC_ALL, nullptr)) {}
  ~ScopedLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
  ScopedLocale(ScopedLocale const&) = delete;
  ScopedLocale& operator=(ScopedLocale const&) = delete;

 private:
  std::string previous_;
};

}  // namespace testing_support
