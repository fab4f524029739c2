#include "support/ScopedEnvironment.h"

#include <cstdlib>

namespace testing_support {

ScopedEnvironment::ScopedEnvironment(char const* name, char const* value) : name_(name) {
  if (char const* previous = std::getenv(name)) previous_ = previous;
  if (value != nullptr) {
    ::setenv(name, value, 1);
  } else {
    ::unsetenv(name);
  }
}

ScopedEnvironment::~ScopedEnvironment() {
  if (previous_) {
    ::setenv(name_.c_str(), previous_->c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

}  // namespace testing_support
