#pragma once

#include "storage/FileDescriptor.h"

namespace testing_support {

// Both ends of a new pipe, each closed on exec; throws when the system gives none.
struct Pipe {
  storage::FileDescriptor read_end;
  storage::FileDescriptor write_end;
};
Pipe make_pipe();

}  // namespace testing_support
