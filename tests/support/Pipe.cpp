#include "support/Pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

namespace testing_support {

Pipe make_pipe() {
  int ends[2] = {-1, -1};
  if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  return {storage::FileDescriptor(ends[0]), storage::FileDescriptor(ends[1])};
}

}  // namespace testing_support
