#include "process/fd.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

namespace process {

Fd& Fd::operator=(Fd&& other) noexcept {
  if (this != &other) reset(other.release());
  return *this;
}

int Fd::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

void Fd::reset(int fd) {
  // close is not retried on EINTR: on Linux the descriptor is gone either
  // way, and a retry could close one that another thread just opened.
  if (fd_ >= 0) (void)close(fd_);
  fd_ = fd;
}

int makePipe(Pipe& ends) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return errno;
  ends.readEnd.reset(fds[0]);
  ends.writeEnd.reset(fds[1]);
  return 0;
}

int setNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return errno;
  if ((flags & O_NONBLOCK) != 0) return 0;
  return fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0 ? 0 : errno;
}

}  // namespace process
