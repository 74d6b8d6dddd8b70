#include "stream/write_all.h"

#include <errno.h>
#include <unistd.h>

#include <climits>

namespace stream {
namespace {

// The poll timeout for a deadline: -1 for none, else the milliseconds left,
// rounded up (a wake before the deadline is waited again), at most INT_MAX.
int timeoutFor(Deadline deadline) {
  if (deadline == kNoDeadline) return -1;
  const Clock::time_point now = Clock::now();
  if (deadline <= now) return 0;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
  return left > INT_MAX ? INT_MAX : static_cast<int>(left);
}

}  // namespace

int pollUntil(pollfd* fds, std::size_t count, Deadline deadline) {
  for (;;) {
    const int ready = poll(fds, static_cast<nfds_t>(count), timeoutFor(deadline));
    if (ready > 0) return ready;
    if (ready == 0) {
      if (Clock::now() >= deadline) return 0;
      continue;  // woke before the deadline, by rounding
    }
    if (errno != EINTR) return -1;
  }
}

int waitFor(int fd, short events, Deadline deadline) {
  pollfd entry{fd, events, 0};
  const int ready = pollUntil(&entry, 1, deadline);
  if (ready > 0) return 0;
  return ready == 0 ? ETIMEDOUT : errno;
}

int writeUntil(int fd, std::string_view& bytes, Deadline deadline) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written >= 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return errno;
    const int error = waitFor(fd, POLLOUT, deadline);
    if (error != 0) return error;
  }
  return 0;
}

int writeAll(int fd, const char* data, std::size_t size) {
  std::string_view bytes(data, size);
  return writeUntil(fd, bytes, kNoDeadline);
}

}  // namespace stream
