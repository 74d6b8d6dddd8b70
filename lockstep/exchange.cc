/*
 * Takes a program through its numbers one at a time: send and receive alternate, and finish
 * follows the last answer. The count of numbers and the time of the latest send are shared state,
 * so receive measures its deadline and latency from the send before it. What the partner reports
 * is turned into a fault that carries the count.
 */
#include "lockstep/exchange.h"

#include <charconv>
#include <cstring>

#include "process/describe.h"
#include "stream/answer_line.h"

namespace lockstep {
namespace {

using process::Ending;
using process::IoResult;
using process::LineResult;

// The number's line as the program gets it: plain decimal, a line feed.
std::string numberLine(stream::Number nbr) {
  // The longest 64-bit number, -9223372036854775808, takes 20 characters. to_chars may fill all
  // but the last byte, which keeps room for the line feed.
  char text[24];
  const std::to_chars_result written = std::to_chars(text, text + sizeof text - 1, nbr);
  *written.ptr = '\n';
  return std::string(text, static_cast<std::size_t>(written.ptr + 1 - text));
}

}  // namespace

Fault Exchange::fault(Fault::Kind kind, std::string detail) const {
  return Fault{kind, number_, std::move(detail)};
}

// Closed output alone does not say whether the program died, so this waits up to a fresh timeout
// for its end. If it had to be killed it was still running, and there is no exit of its own to
// describe.
Fault Exchange::endedEarly() {
  const Ending ending = partner_.finish(Clock::now() + timeout_);
  if (ending.killed) return fault(Fault::Kind::closedEarly);
  return fault(Fault::Kind::endedEarly, process::describeExit(ending));
}

Fault Exchange::send(stream::Number nbr) {
  // This look comes before the count goes up, so the fault names the numbers answered so far: 0
  // before the first send, 3 before the fourth.
  if (partner_.hasMoreOutput()) return Fault{Fault::Kind::strayOutput, number_, ""};
  ++number_;
  // One start time serves both halves of the step. With a timeout of 5 s, a send that takes 2 s
  // leaves 3 s for the answer.
  sentAt_ = Clock::now();
  const IoResult sent = partner_.send(numberLine(nbr), sentAt_ + timeout_);
  switch (sent.kind) {
    case IoResult::Kind::done:
      ++taken_;
      return {};
    case IoResult::Kind::closed:
      return endedEarly();
    case IoResult::Kind::timedOut:
      return fault(Fault::Kind::notTaken, process::describeSeconds(timeout_));
    case IoResult::Kind::failed:
      return fault(Fault::Kind::sendFailed, std::strerror(sent.error));
  }
  return fault(Fault::Kind::sendFailed, std::strerror(sent.error));
}

Reply Exchange::receive() {
  Reply reply{};
  const LineResult answer = partner_.readLine(sentAt_ + timeout_);
  reply.latency = Clock::now() - sentAt_;
  switch (answer.kind) {
    case LineResult::Kind::line:
      break;
    case LineResult::Kind::timedOut:
      reply.fault = fault(Fault::Kind::noAnswer, process::describeSeconds(timeout_));
      return reply;
    case LineResult::Kind::endOfOutput:
      reply.fault = endedEarly();
      return reply;
    case LineResult::Kind::overlong:
      reply.fault = fault(Fault::Kind::overlong);
      return reply;
    case LineResult::Kind::failed:
      reply.fault = fault(Fault::Kind::readFailed, std::strerror(answer.error));
      return reply;
  }
  const stream::AnswerRead read = stream::readAnswerLine(answer.line);
  switch (read.kind) {
    case stream::AnswerRead::Kind::band:
      // The band is filled in even when stray output follows, so the fault must be checked before
      // the band is used.
      reply.band = read.band;
      // A second line already written would make this answer a stray one,
      // or the next answer one that is early.
      if (partner_.hasMoreOutput()) reply.fault = fault(Fault::Kind::strayOutput);
      break;
    case stream::AnswerRead::Kind::malformed:
      reply.fault = fault(Fault::Kind::malformed, stream::quotedLine(answer.line));
      break;
    case stream::AnswerRead::Kind::lowerAboveUpper:
      reply.fault = fault(Fault::Kind::lowerAboveUpper, stream::quotedLine(answer.line));
      break;
  }
  return reply;
}

// The program's output is kept while it ends, so that a late extra line is
// found whenever it comes.
Ended Exchange::finish() {
  Ended ended{};
  if (partner_.hasMoreOutput()) {
    // Returning here leaves the ending at its default and the program not yet finished.
    ended.fault = fault(Fault::Kind::strayOutput);
    return ended;
  }
  ended.ending = partner_.finish(Clock::now() + timeout_);
  // Stray output is tested before a kill or a bad status, because it puts the earlier answers in
  // doubt as well.
  if (partner_.hasMoreOutput()) {
    ended.fault = fault(Fault::Kind::strayOutput);
  } else if (ended.ending.killed) {
    ended.fault = fault(Fault::Kind::notEnded, process::describeSeconds(timeout_));
  } else if (!ended.ending.exitedWith(0)) {
    ended.fault = fault(Fault::Kind::endStatus, process::describeExit(ended.ending));
  }
  return ended;
}

}  // namespace lockstep
