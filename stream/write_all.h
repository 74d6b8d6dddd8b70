// writeAll: hands a byte string to a file descriptor whole.
#ifndef STREAM_WRITE_ALL_H_
#define STREAM_WRITE_ALL_H_

#include <cstddef>

namespace stream {

// Writes all size bytes to fd, continuing partial writes, retrying EINTR and
// waiting out EAGAIN with poll. Returns 0, or the errno value of the write
// that failed.
int writeAll(int fd, const char* data, std::size_t size);

// Blocks until fd is ready for events (POLLIN or POLLOUT), retrying EINTR.
// Returns 0, or an errno value.
int waitFor(int fd, short events);

}  // namespace stream

#endif  // STREAM_WRITE_ALL_H_
