#include "process/read_some.h"

#include <errno.h>
#include <unistd.h>

namespace process {

Read readSome(int fd, std::string& text, std::size_t most) {
  if (most == 0) most = 1;  // a read of nothing would look like the end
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
    return error == EAGAIN || error == EWOULDBLOCK ? Read::again : Read::failed;
  }
}

}  // namespace process
