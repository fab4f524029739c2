#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include "storage/FileDescriptor.h"
#include "support/Pipe.h"

namespace {

using namespace storage;

// A descriptor closes what it holds once; holding nothing, it has nothing to close and no error
// to report.
TEST(FileDescriptor, closes_what_it_holds_once_and_nothing_when_it_holds_nothing) {
  auto [read_end, write_end] = testing_support::make_pipe();
  EXPECT_TRUE(write_end.close());
  EXPECT_FALSE(write_end.valid());
  char byte = 0;
  EXPECT_EQ(::read(read_end.get(), &byte, 1), 0) << "the pipe's write end is still open";
  errno = 0;
  EXPECT_TRUE(write_end.close());
  EXPECT_TRUE(FileDescriptor().close());
  EXPECT_EQ(errno, 0);
}

}  // namespace
