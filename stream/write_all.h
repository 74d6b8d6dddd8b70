// writeAll: hands a byte string to a file descriptor whole; the one write
// loop of the project, and the one wait for a descriptor to be ready. Both
// take an optional deadline, for the programs that talk to children.
#ifndef STREAM_WRITE_ALL_H_
#define STREAM_WRITE_ALL_H_

#include <poll.h>

#include <chrono>
#include <cstddef>
#include <string_view>

namespace stream {

using Clock = std::chrono::steady_clock;
using Deadline = Clock::time_point;

// A deadline that never passes: wait as long as it takes.
constexpr Deadline kNoDeadline = Deadline::max();

// Waits until one of the count entries of fds is ready for its events, or
// the deadline passes, retrying EINTR. Returns the count of entries with
// revents set, 0 once the deadline has passed, or -1 with errno set.
int pollUntil(pollfd* fds, std::size_t count, Deadline deadline);

// Waits until fd is ready for events (POLLIN or POLLOUT), or hung up or in
// error (the next read or write tells). Returns 0, ETIMEDOUT once the
// deadline has passed, or an errno value.
int waitFor(int fd, short events, Deadline deadline = kNoDeadline);

// Writes the bytes to fd from their front, continuing partial writes,
// retrying EINTR and waiting out EAGAIN with poll, until all are written
// (0), the deadline passes while fd is full (ETIMEDOUT), or a write fails
// (its errno value). What was written is removed from bytes.
int writeUntil(int fd, std::string_view& bytes, Deadline deadline);

// Writes all size bytes to fd, however long it takes. Returns 0, or the
// errno value of the write that failed.
int writeAll(int fd, const char* data, std::size_t size);

}  // namespace stream

#endif  // STREAM_WRITE_ALL_H_
