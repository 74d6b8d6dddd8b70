#include "process/capture.h"

#include <errno.h>
#include <poll.h>

#include "process/read_some.h"

namespace process {
namespace {

// Takes one read's worth from fd into text; closes fd at its end.
int takeFrom(Fd& fd, std::string& text) {
  const Read read = readSome(fd.get(), text, 65536);
  if (read == Read::data || read == Read::again) return 0;
  const int error = read == Read::failed ? errno : 0;
  fd.reset();
  return error;
}

}  // namespace

Captured exchange(Fd& in, Fd& out, Fd& err, std::string_view input, Deadline deadline) {
  Captured captured;
  if (in.valid()) captured.error = setNonBlocking(in.get());
  while (captured.error == 0 && (in.valid() || out.valid() || err.valid())) {
    if (in.valid() && input.empty()) {
      in.reset();
      continue;
    }
    pollfd fds[3] = {{in.get(), POLLOUT, 0}, {out.get(), POLLIN, 0}, {err.get(), POLLIN, 0}};
    const int ready = stream::pollUntil(fds, 3, deadline);  // poll skips entries of -1
    if (ready <= 0) {
      captured.error = ready == 0 ? ETIMEDOUT : errno;
      break;
    }
    if (in.valid() && fds[0].revents != 0) {
      // What fits now; ETIMEDOUT is a full pipe, to be waited for above.
      const int error = stream::writeUntil(in.get(), input, Clock::now());
      if (error != 0 && error != ETIMEDOUT) {
        in.reset();
        if (error != EPIPE) captured.error = error;
      }
    }
    if (out.valid() && fds[1].revents != 0) captured.error = takeFrom(out, captured.out);
    if (captured.error == 0 && err.valid() && fds[2].revents != 0) {
      captured.error = takeFrom(err, captured.err);
    }
  }
  in.reset();
  out.reset();
  err.reset();
  return captured;
}

Finished runCaptured(const Command& command, std::string_view input, Deadline deadline) {
  Finished finished;
  Spawned child = spawn(command);
  finished.error = child.error;
  if (child.error != 0) return finished;
  finished.captured = exchange(child.in, child.out, child.err, input, deadline);
  const bool ended =
      finished.captured.error == 0 && awaitEnd(child.pid, child.exitWatch.get(), deadline);
  // A group of its own ends with its leader: nothing of it stays behind.
  if (!ended || command.ownGroup) killGroup(child.pid);
  finished.ending = reap(child.pid);
  finished.ending.killed = !ended;
  return finished;
}

}  // namespace process
