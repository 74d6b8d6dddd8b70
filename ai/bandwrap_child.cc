/*
 * Carries the lockstep loop's calls to a real process: each Partner call is passed on to child_,
 * and its result is translated from the types of process into those of bandwrap. start comes
 * first, then sends and reads alternate until finish or stop ends the child. Errno values pass
 * through unchanged.
 */
#include "ai/bandwrap_child.h"

namespace bandwrap {
namespace {

Ending endingOf(const process::Ending& ending) {
  Ending result;
  result.code = ending.code;
  // Looked at before kind, so that a child killed from here is not reported as one that died of a
  // signal by itself. A kind without a branch stays unknown.
  if (ending.killed) {
    result.kind = Ending::Kind::killed;
  } else if (ending.kind == process::Ending::Kind::exited) {
    result.kind = Ending::Kind::exited;
  } else if (ending.kind == process::Ending::Kind::signaled) {
    result.kind = Ending::Kind::signaled;
  }
  return result;
}

}  // namespace

int ChildPartner::start(const std::vector<std::string>& argv) {
  process::Command command;
  command.argv = argv;
  command.searchPath = true;
  // A group of its own lets a kill also reach processes the program has started.
  command.ownGroup = true;
  command.in = process::Stdio::pipe();
  command.out = process::Stdio::pipe();
  command.err = process::Stdio::inherit();
  return child_.start(command);
}

Sent ChildPartner::send(std::string_view bytes, Deadline deadline) {
  const process::IoResult written = child_.write(bytes, deadline);
  Sent sent;
  sent.error = written.error;
  switch (written.kind) {
    case process::IoResult::Kind::done:
      sent.kind = Sent::Kind::done;
      break;
    case process::IoResult::Kind::timedOut:
      sent.kind = Sent::Kind::timedOut;
      break;
    case process::IoResult::Kind::closed:
      sent.kind = Sent::Kind::closed;
      break;
    case process::IoResult::Kind::failed:
      sent.kind = Sent::Kind::failed;
      break;
  }
  return sent;
}

Reply ChildPartner::readLine(Deadline deadline) {
  process::LineResult read = child_.readLine(deadline, kLongestAnswerLine);
  Reply reply;
  reply.line = std::move(read.line);
  reply.error = read.error;
  switch (read.kind) {
    case process::LineResult::Kind::line:
      reply.kind = Reply::Kind::line;
      break;
    case process::LineResult::Kind::timedOut:
      reply.kind = Reply::Kind::timedOut;
      break;
    case process::LineResult::Kind::endOfOutput:
      reply.kind = Reply::Kind::endOfOutput;
      break;
    case process::LineResult::Kind::overlong:
      reply.kind = Reply::Kind::overlong;
      break;
    case process::LineResult::Kind::failed:
      reply.kind = Reply::Kind::failed;
      break;
  }
  return reply;
}

bool ChildPartner::hasMoreOutput() { return child_.hasMoreOutput(); }

Ending ChildPartner::finish(Deadline deadline) {
  if (!child_.running()) return Ending{};
  // Closed before the wait: a program that reads until its input ends would otherwise sit there
  // until the deadline and be killed.
  child_.closeInput();
  process::Ending ended = child_.wait(deadline);
  const bool wroteMore = child_.hasMoreOutput();
  if (ended.kind == process::Ending::Kind::running) ended = child_.kill();
  Ending result = endingOf(ended);
  // endingOf leaves wroteMore false, so the value taken before a possible kill is put in last.
  result.wroteMore = wroteMore;
  return result;
}

Ending ChildPartner::stop() {
  if (!child_.running()) return Ending{};
  return endingOf(child_.kill());
}

}  // namespace bandwrap
