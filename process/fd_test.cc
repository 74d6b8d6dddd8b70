/*
 * Checks that a descriptor has one owner at a time, through moves, release and reset, and that
 * pipes start out blocking and close-on-exec. The kernel is asked each time, through fcntl or a
 * count of open descriptors.
 */
#include "process/fd.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "process/testing.h"

namespace process {
namespace {

// F_GETFD changes nothing and fails on a number that is not open.
bool isOpen(int fd) { return fcntl(fd, F_GETFD) >= 0; }

TEST(Fd, ClosesWhatItHoldsOnceAndOnlyOnce) {
  Pipe pipe;
  ASSERT_EQ(makePipe(pipe), 0);
  // The number is kept apart, to ask about it after its owner has closed it.
  const int readEnd = pipe.readEnd.get();
  Fd moved(std::move(pipe.readEnd));
  EXPECT_FALSE(pipe.readEnd.valid());
  EXPECT_EQ(moved.get(), readEnd);
  Fd assigned;
  assigned = std::move(moved);
  EXPECT_TRUE(isOpen(readEnd));
  assigned.reset();
  EXPECT_FALSE(isOpen(readEnd));
  const int writeEnd = pipe.writeEnd.release();
  EXPECT_TRUE(isOpen(writeEnd));  // released: no longer closed by the pipe
  Fd(writeEnd).reset();
  EXPECT_FALSE(isOpen(writeEnd));
}

TEST(Fd, PipeEndsAreCloseOnExecAndCanBeMadeNonBlocking) {
  const int before = testing::openFdCount();
  {
    Pipe pipe;
    ASSERT_EQ(makePipe(pipe), 0);
    for (const Fd* end : {&pipe.readEnd, &pipe.writeEnd}) {
      EXPECT_EQ(fcntl(end->get(), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
      EXPECT_EQ(fcntl(end->get(), F_GETFL) & O_NONBLOCK, 0);
    }
    ASSERT_EQ(setNonBlocking(pipe.readEnd.get()), 0);
    EXPECT_EQ(fcntl(pipe.readEnd.get(), F_GETFL) & O_NONBLOCK, O_NONBLOCK);
    EXPECT_EQ(testing::openFdCount(), before + 2);
  }
  // Leaving the block closed both ends.
  EXPECT_EQ(testing::openFdCount(), before);
  EXPECT_EQ(setNonBlocking(-1), EBADF);
}

}  // namespace
}  // namespace process
