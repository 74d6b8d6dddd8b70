#include "process/read_some.h"

#include <errno.h>
#include <unistd.h>

namespace process {

namespace {

// What errno says after a read that gave no bytes.
Read failedRead() { return errno == EAGAIN || errno == EWOULDBLOCK ? Read::again : Read::failed; }

// Small reads, the line exchange's, go through the stack: no bytes of the
// string are cleared only to be overwritten.
Read readSmall(int fd, std::string& text, std::size_t most) {
  char chunk[4096];
  for (;;) {
    const ssize_t count = read(fd, chunk, most);
    if (count > 0) {
      text.append(chunk, static_cast<std::size_t>(count));
      return Read::data;
    }
    if (count == 0) return Read::end;
    if (errno != EINTR) return failedRead();
  }
}

}  // namespace

Read readSome(int fd, std::string& text, std::size_t most) {
  if (most == 0) most = 1;  // a read of nothing would look like the end
  if (most <= 4096) return readSmall(fd, text, most);
  const std::size_t held = text.size();
  text.resize(held + most);
  for (;;) {
    const ssize_t count = read(fd, &text[held], most);
    if (count > 0) {
      text.resize(held + static_cast<std::size_t>(count));
      return Read::data;
    }
    if (count < 0 && errno == EINTR) continue;
    const int error = errno;
    text.resize(held);
    if (count == 0) return Read::end;
    errno = error;  // kept for the caller, past the resize
    return failedRead();
  }
}

}  // namespace process
