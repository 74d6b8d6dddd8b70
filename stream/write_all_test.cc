#include "stream/write_all.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstddef>
#include <string>
#include <thread>

namespace stream {
namespace {

// A pipe whose descriptors are closed with it.
struct Pipe {
  int read = -1;
  int write = -1;

  Pipe() {
    int ends[2];
    if (pipe(ends) == 0) {
      read = ends[0];
      write = ends[1];
    }
  }
  ~Pipe() {
    if (read >= 0) close(read);
    if (write >= 0) close(write);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
};

// Everything fd gives until its end, read on its own thread.
std::string drain(int fd) {
  std::string text;
  char chunk[4096];
  for (;;) {
    const ssize_t count = ::read(fd, chunk, sizeof chunk);
    if (count > 0) {
      text.append(chunk, static_cast<std::size_t>(count));
    } else if (count == 0 || errno != EINTR) {
      return text;
    }
  }
}

// A non-blocking pipe takes at most its capacity (64 KiB) at a time: a write
// of a megabyte is cut short, then meets EAGAIN until the reader has taken
// some. Every byte must arrive, in order, once.
TEST(WriteAll, ContinuesPartialWritesAndWaitsOutWouldBlock) {
  Pipe pipe;
  ASSERT_GE(pipe.write, 0);
  const int flags = fcntl(pipe.write, F_GETFL);
  ASSERT_GE(flags, 0);
  ASSERT_EQ(fcntl(pipe.write, F_SETFL, flags | O_NONBLOCK), 0);

  std::string data;
  for (std::size_t index = 0; data.size() < (std::size_t{1} << 20); ++index) {
    data += std::to_string(index) + "\n";
  }
  // The first write of all of it can only be partial.
  ASSERT_LT(fcntl(pipe.write, F_GETPIPE_SZ), static_cast<int>(data.size()));

  std::string received;
  std::thread reader([&] { received = drain(pipe.read); });
  const int error = writeAll(pipe.write, data.data(), data.size());
  close(pipe.write);
  pipe.write = -1;
  reader.join();
  EXPECT_EQ(error, 0);
  EXPECT_EQ(received.size(), data.size());
  EXPECT_TRUE(received == data) << "the bytes arrived changed or out of order";
}

// A write that fails is reported by its errno value, not retried.
TEST(WriteAll, ReportsTheErrorOfAFailedWrite) {
  // Without a reader the write fails with EPIPE, and the signal must not end
  // the test.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction previous {};
  ASSERT_EQ(sigaction(SIGPIPE, &ignore, &previous), 0);

  Pipe noReader;
  ASSERT_GE(noReader.read, 0);
  close(noReader.read);
  noReader.read = -1;
  Pipe readOnly;
  ASSERT_GE(readOnly.read, 0);

  struct Case {
    const char* name;
    int fd;
    int error;
  };
  const Case cases[] = {
      {"a pipe without a reader", noReader.write, EPIPE},
      {"the read end of a pipe", readOnly.read, EBADF},
      {"a closed descriptor", -1, EBADF},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(writeAll(c.fd, "5\n", 2), c.error) << c.name;
  }
  EXPECT_EQ(writeAll(noReader.write, "", 0), 0) << "nothing to write is no write";
  ASSERT_EQ(sigaction(SIGPIPE, &previous, nullptr), 0);
}

}  // namespace
}  // namespace stream
