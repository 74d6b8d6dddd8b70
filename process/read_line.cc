/*
 * Hands out lines from a buffer the caller keeps, and waits on the descriptor only when the buffer
 * settles nothing. Bytes after a line feed stay in the buffer, so later calls for the same
 * descriptor need the same buffer. Because the buffer is looked at before each wait, a line
 * already held is returned even past the deadline.
 */
#include "process/read_line.h"

#include <errno.h>
#include <poll.h>

#include "process/read_some.h"

namespace process {
namespace {

LineResult failure(LineResult::Kind kind, int error) {
  LineResult result;
  result.kind = kind;
  result.error = error;
  return result;
}

}  // namespace

LineResult readLine(int fd, std::string& buffer, std::size_t longest, stream::Deadline deadline,
                    const LineReadOptions& options) {
  int side = options.drainSide ? options.side : -1;
  for (;;) {
    const std::size_t feed = buffer.find('\n');
    // With longest 4, "abcd" and its feed is a line; "abcde" puts the feed at 5 and ends as
    // overlong.
    if (feed != std::string::npos && feed <= longest) {
      LineResult result;
      result.line = buffer.substr(0, feed);
      buffer.erase(0, feed + 1);
      return result;
    }
    if (buffer.size() > longest) {
      LineResult result = failure(LineResult::Kind::overlong, 0);
      result.line = buffer.substr(0, longest);
      return result;
    }
    if (fd < 0) return failure(LineResult::Kind::endOfOutput, 0);
    pollfd fds[2] = {{fd, POLLIN, 0}, {side, POLLIN, 0}};
    const int ready = stream::pollUntil(fds, side >= 0 ? 2 : 1, deadline);
    if (ready == 0) return failure(LineResult::Kind::timedOut, ETIMEDOUT);
    if (ready < 0) return failure(LineResult::Kind::failed, errno);
    if (side >= 0 && fds[1].revents != 0) side = options.drainSide();
    // Only side woke the poll; reading a blocking fd now could outlast the deadline.
    if (fds[0].revents == 0) continue;
    switch (readSome(fd, buffer, options.chunk)) {
      case Read::data:
      case Read::again:  // a wake without data, on a non-blocking descriptor
        break;
      case Read::end:
        return failure(LineResult::Kind::endOfOutput, 0);
      case Read::failed:
        return failure(LineResult::Kind::failed, errno);
    }
  }
}

}  // namespace process
