#include "stream/write_all.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

namespace stream {

int waitFor(int fd, short events) {
  pollfd ready{fd, events, 0};
  for (;;) {
    const int count = poll(&ready, 1, -1);
    if (count >= 0) return 0;  // ready, or an error the next call reports
    if (errno != EINTR) return errno;
  }
}

int writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written >= 0) {
      data += written;
      size -= static_cast<std::size_t>(written);
      continue;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      const int error = waitFor(fd, POLLOUT);
      if (error != 0) return error;
      continue;
    }
    return errno;
  }
  return 0;
}

}  // namespace stream
