/*
 * Runs writeUntil, writeAll and waitFor on real pipes, bringing each pipe into the state that
 * forces one outcome: full, slowly drained, without a reader, or empty. The writers that must meet
 * a full pipe are made non-blocking first.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "stream/write_all.h"

namespace stream {
namespace {

struct PipeEnds {
  int readEnd = -1;
  int writeEnd = -1;
  PipeEnds() {
    int fds[2];
    // When pipe2 fails both ends stay -1, and the destructor then closes nothing.
    if (pipe2(fds, O_CLOEXEC) == 0) {
      readEnd = fds[0];
      writeEnd = fds[1];
    }
  }
  ~PipeEnds() {
    if (readEnd >= 0) close(readEnd);
    if (writeEnd >= 0) close(writeEnd);
  }
};

TEST(WriteUntil, AFullPipeAtTheDeadlineLeavesExactlyTheRest) {
  PipeEnds ends;
  ASSERT_GE(ends.writeEnd, 0);
  // On a blocking pipe the write itself would sleep in the kernel, and the deadline would not be
  // looked at.
  ASSERT_EQ(fcntl(ends.writeEnd, F_SETFL, O_NONBLOCK), 0);
  const int capacity = fcntl(ends.writeEnd, F_GETPIPE_SZ);
  ASSERT_GT(capacity, 0);
  const std::string text(1 << 20, 'x');
  std::string_view rest = text;
  EXPECT_EQ(writeUntil(ends.writeEnd, rest, Clock::now() + std::chrono::milliseconds(50)),
            ETIMEDOUT);
  // With a capacity of 65536, for example, 1048576 - 65536 = 983040 bytes are left, and the view
  // starts right after the last byte the pipe took.
  EXPECT_EQ(rest.size(), text.size() - static_cast<std::size_t>(capacity));
  EXPECT_EQ(rest.data(), text.data() + capacity);
}

TEST(WriteUntil, PartialWritesGoOnUntilAllIsRead) {
  PipeEnds ends;
  ASSERT_GE(ends.writeEnd, 0);
  ASSERT_EQ(fcntl(ends.writeEnd, F_SETFL, O_NONBLOCK), 0);
  std::string text(1 << 20, '\0');
  // The pattern repeats only every 256 bytes, so a smaller shift changes the content, and a lost
  // block changes the size.
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i * 7 % 256);
  std::string received;
  std::thread reader([&] {
    char chunk[1000];
    for (ssize_t got; (got = read(ends.readEnd, chunk, sizeof chunk)) > 0;) {
      received.append(chunk, static_cast<std::size_t>(got));
      usleep(100);  // slower than the writer: the pipe fills
    }
  });
  EXPECT_EQ(writeAll(ends.writeEnd, text.data(), text.size()), 0);
  close(ends.writeEnd);
  // The reader sees the end only once the write end is closed, so this comes before join; -1 keeps
  // the destructor from closing the number again.
  ends.writeEnd = -1;
  reader.join();
  EXPECT_TRUE(received == text) << received.size() << " bytes received";
}

TEST(WriteUntil, AClosedReaderIsEpipe) {
  // By default SIGPIPE would end the test process before write could return EPIPE.
  void (*previous)(int) = signal(SIGPIPE, SIG_IGN);
  PipeEnds ends;
  close(ends.readEnd);
  ends.readEnd = -1;
  std::string_view bytes = "5\n";
  EXPECT_EQ(writeUntil(ends.writeEnd, bytes, kNoDeadline), EPIPE);
  EXPECT_EQ(bytes, "5\n");
  signal(SIGPIPE, previous);
}

TEST(WaitFor, ReadyAtOnceOrTimedOut) {
  PipeEnds ends;
  // A deadline of now gives a poll timeout of 0: one look, no sleep.
  EXPECT_EQ(waitFor(ends.readEnd, POLLIN, Clock::now()), ETIMEDOUT);
  EXPECT_EQ(waitFor(ends.writeEnd, POLLOUT, Clock::now()), 0);
  ASSERT_EQ(write(ends.writeEnd, "1", 1), 1);
  EXPECT_EQ(waitFor(ends.readEnd, POLLIN), 0);
  // The read below empties the pipe, so the last wait has to sleep until this deadline and must
  // not return early.
  const Deadline deadline = Clock::now() + std::chrono::milliseconds(30);
  char byte = 0;
  ASSERT_EQ(read(ends.readEnd, &byte, 1), 1);
  EXPECT_EQ(waitFor(ends.readEnd, POLLIN, deadline), ETIMEDOUT);
  EXPECT_GE(Clock::now(), deadline);
}

}  // namespace
}  // namespace stream
