#include "process/read_some.h"

#include <errno.h>
#include <unistd.h>

namespace process {

Read readSome(int fd, std::string& text, std::size_t most) {
  char chunk[4096];
  const std::size_t size = most < sizeof chunk ? most : sizeof chunk;
  for (;;) {
    const ssize_t count = read(fd, chunk, size);
    if (count > 0) {
      text.append(chunk, static_cast<std::size_t>(count));
      return Read::data;
    }
    if (count == 0) return Read::end;
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK ? Read::again : Read::failed;
  }
}

}  // namespace process
