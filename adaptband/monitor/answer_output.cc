#include "adaptband/monitor/answer_output.h"

#include <errno.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "stream/write_all.h"

namespace adaptband {
namespace {

ssize_t writeStandardOutput(void* /*context*/, const char* data, std::size_t size) {
  return ::write(STDOUT_FILENO, data, size);
}

int waitForStandardOutput(void* /*context*/, bool /*holding*/) {
  const int error = stream::waitFor(STDOUT_FILENO, POLLOUT);
  return error == EINTR ? 0 : error;
}

// Whether a read or a write on fd can block: not for a regular file or a
// block device, nor for a character device that is not a terminal
// (/dev/null); a closed descriptor neither (every call fails at once).
bool canBlock(int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0) return false;
  if (S_ISREG(status.st_mode) || S_ISBLK(status.st_mode)) return false;
  if (S_ISCHR(status.st_mode)) return isatty(fd) == 1;
  return true;
}

}  // namespace

OutputSink standardOutput() { return {writeStandardOutput, waitForStandardOutput, nullptr}; }

OutputSettings settingsForStandardStreams(bool keepsState) {
  const bool outputCanBlock = canBlock(STDOUT_FILENO);
  OutputSettings settings{};
  settings.holdLimit = outputCanBlock ? kPipeHoldLimit : kFileHoldLimit;
  // A run that keeps a state saves it only while it waits for input or
  // output, and only with nothing held: it writes before every read.
  settings.flushBeforeRead = keepsState || canBlock(STDIN_FILENO);
  settings.waitBeforeTaking = keepsState && outputCanBlock;
  return settings;
}

AnswerOutput::AnswerOutput(const OutputSink& sink, const OutputSettings& settings)
    : sink_(sink), settings_(settings) {
  held_.reserve(settings.holdLimit);
}

bool AnswerOutput::roomFor(std::size_t bound) {
  if (ended_) return false;
  if (!held_.empty() && held_.size() + bound > settings_.holdLimit && !flush()) return false;
  if (!held_.empty() || !settings_.waitBeforeTaking) return true;
  const int error = sink_.waitForRoom(sink_.context, false);
  if (error == 0) return true;
  ended_ = true;
  return false;
}

bool AnswerOutput::flush() {
  std::string_view bytes = held_;
  while (!bytes.empty() && !ended_) {
    const ssize_t written = sink_.write(sink_.context, bytes.data(), bytes.size());
    if (written >= 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    const int error = errno;
    if (error == EPIPE || error == ECANCELED) {
      ended_ = true;
    } else if (error == EINTR || error == EAGAIN || error == EWOULDBLOCK) {
      if (sink_.waitForRoom(sink_.context, true) != 0) ended_ = true;
    } else {
      break;  // dropped
    }
  }
  held_.clear();
  return !ended_;
}

stream::ByteSource AnswerOutput::flushingSource(const stream::ByteSource& source) {
  if (!settings_.flushBeforeRead) return source;
  inner_ = source;
  return {readAfterFlush, waitInner, this};
}

ssize_t AnswerOutput::readAfterFlush(void* context, char* buffer, std::size_t capacity) {
  auto* output = static_cast<AnswerOutput*>(context);
  (void)output->flush();  // an output that ended is told by ended()
  return output->inner_.read(output->inner_.context, buffer, capacity);
}

int AnswerOutput::waitInner(void* context) {
  auto* output = static_cast<AnswerOutput*>(context);
  return output->inner_.wait(output->inner_.context);
}

}  // namespace adaptband
