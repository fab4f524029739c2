#pragma once

#include <optional>
#include <string>

namespace testing_support {

// Sets or removes an environment variable (a null value removes it) and puts back what was there.
class ScopedEnvironment {
 public:
  ScopedEnvironment(char const* name, char const* value);
  ~ScopedEnvironment();
  ScopedEnvironment(ScopedEnvironment const&) = delete;
  ScopedEnvironment& operator=(ScopedEnvironment const&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

}  // namespace testing_support
