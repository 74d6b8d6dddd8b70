#include "process/standard_streams.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

namespace process {

int openClosedStandardStreams() {
  for (int stream = 0; stream <= 2; ++stream) {
    if (fcntl(stream, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free number: this one, since the ones below are open.
    int fd = -1;
    do {
      fd = open("/dev/null", O_RDWR);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno;
    if (fd != stream) {
      (void)close(fd);  // opened elsewhere meanwhile: leave it as it is
      return EBADF;
    }
  }
  return 0;
}

}  // namespace process
