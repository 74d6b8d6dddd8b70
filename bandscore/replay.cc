/*
 * Runs a predictor as a child process and feeds it a stream one number at a time, waiting for the
 * answer to each before sending the next. exchange() does one such round and finishRun() checks
 * the ending; both return a problem as text, and "" lets the run go on. The first problem ends the
 * loop, and the bands and latencies gathered until then stay in the result.
 */
#include "bandscore/replay.h"

#include <cstdio>
#include <cstring>

#include "bandscore/answer_line.h"

namespace bandscore {

namespace {

// Positions count from 0 in the code and from 1 in messages.
std::string numberAt(std::size_t t) { return "number " + std::to_string(t + 1); }

std::string endedEarly(ChildProcess& child, std::size_t t, Clock::duration timeout) {
  // A closed pipe does not prove that the process has ended, so it gets up to one more timeout to
  // exit. If it had to be killed, it was still running with its pipes closed.
  const ExitStatus status = child.finish(Clock::now() + timeout);
  if (status.kind == ExitStatus::Kind::killedByUs) {
    return "closed its pipes early, at " + numberAt(t);
  }
  return "ended early (" + describeExit(status) + ") at " + numberAt(t);
}

// The problem with the answer line to nbrs[t], or "" for a proper band.
std::string checkAnswer(const AnswerRead& read, const std::string& line, std::size_t t) {
  switch (read.kind) {
    case AnswerRead::Kind::band:
      return "";
    case AnswerRead::Kind::malformed:
      return "malformed answer to " + numberAt(t) + ": " + quotedLine(line);
    case AnswerRead::Kind::lowerAboveUpper:
      return "lower above upper in the answer to " + numberAt(t) + ": " + quotedLine(line);
  }
  return "";
}

// Sends nbrs[t] and takes its answer into the replay; the problem, if any.
std::string exchange(ChildProcess& child, const std::vector<Number>& nbrs, std::size_t t,
                     Clock::duration timeout, Replay& replay) {
  // Output waiting before a number is sent cannot be its answer. After the first round it must be
  // a surplus line to the number before, so that one is named.
  if (child.hasMoreOutput()) {
    if (t == 0) return "wrote output before the first number";
    return "more than one answer line to " + numberAt(t - 1);
  }
  const std::string text = std::to_string(nbrs[t]) + "\n";
  const Deadline sent = Clock::now();
  // One deadline covers both the write and the read: with a timeout of 2 s, a write that takes 0.5
  // s leaves 1.5 s for the answer.
  const Deadline deadline = sent + timeout;
  const IoResult written = child.writeAll(text, deadline);
  switch (written.kind) {
    case IoResult::Kind::done:
      break;
    case IoResult::Kind::closed:
      return endedEarly(child, t, timeout);
    case IoResult::Kind::timedOut:
      return "did not take " + numberAt(t) + " within " + describeSeconds(timeout);
    case IoResult::Kind::failed:
      return "write of " + numberAt(t) + " failed: " + std::strerror(written.error);
  }
  // Counted once the number is fully written, so after a failed answer numbersSent is one more
  // than the number of bands.
  ++replay.numbersSent;

  const LineResult answer = child.readLine(deadline);
  switch (answer.kind) {
    case LineResult::Kind::line:
      break;
    case LineResult::Kind::timedOut:
      return "no answer to " + numberAt(t) + " within " + describeSeconds(timeout);
    case LineResult::Kind::endOfOutput:
      return endedEarly(child, t, timeout);
    case LineResult::Kind::overlong:
      return "malformed answer to " + numberAt(t) + ": longer than " +
             std::to_string(kLongestAnswerLine) + " bytes";
    case LineResult::Kind::failed:
      return "read of the answer to " + numberAt(t) + " failed: " + std::strerror(answer.error);
  }
  const auto latency = Clock::now() - sent;
  const AnswerRead read = readAnswerLine(answer.line);
  const std::string problem = checkAnswer(read, answer.line, t);
  if (!problem.empty()) return problem;
  // The band and its latency are added together, and only for a proper answer, so both lists keep
  // the same length and index t belongs to nbrs[t].
  replay.bands.push_back(read.band);
  replay.latenciesNs.push_back(
      std::chrono::duration_cast<std::chrono::nanoseconds>(latency).count());
  return "";
}

// After the last answer: the program should end by itself, with status 0,
// once its input is closed.
std::string finishRun(ChildProcess& child, std::size_t count, Clock::duration timeout) {
  // With a count of 0 there is no answer to name, and count - 1 would wrap around.
  if (child.hasMoreOutput() && count > 0) {
    return "more than one answer line to " + numberAt(count - 1);
  }
  const ExitStatus status = child.finish(Clock::now() + timeout);
  if (status.kind == ExitStatus::Kind::exited && status.code == 0) return "";
  if (status.kind == ExitStatus::Kind::killedByUs) {
    return "did not end within " + describeSeconds(timeout) + " of the end of input";
  }
  return "ended with " + describeExit(status) + " at the end of input";
}

}  // namespace

std::string describeSeconds(Clock::duration duration) {
  const double seconds = std::chrono::duration<double>(duration).count();
  char text[32];
  // %g drops trailing zeros: 2 seconds reads "2 s" and 250 milliseconds "0.25 s".
  std::snprintf(text, sizeof text, "%g s", seconds);
  return text;
}

Replay replay(const std::string& path, const std::vector<Number>& nbrs, Clock::duration timeout,
              const AnswerCallback& onAnswer) {
  return replayCommand({path}, nbrs, timeout, onAnswer);
}

Replay replayCommand(const std::vector<std::string>& command, const std::vector<Number>& nbrs,
                     Clock::duration timeout, const AnswerCallback& onAnswer) {
  Replay result;
  ChildProcess child;
  const int startError = child.start(command);
  // The child's error number becomes the message; an empty command has no first word to name,
  // hence the test before front().
  if (startError != 0) {
    const std::string path = command.empty() ? std::string() : command.front();
    result.problem = "cannot start " + path + ": " + std::strerror(startError);
    return result;
  }
  for (std::size_t t = 0; t < nbrs.size(); ++t) {
    result.problem = exchange(child, nbrs, t, timeout, result);
    if (!result.problem.empty()) break;
    if (onAnswer) onAnswer(result.bands.size());
  }
  // A run that already failed keeps its first problem and skips the wait for a proper ending.
  // stop() follows on both paths.
  if (result.problem.empty()) result.problem = finishRun(child, nbrs.size(), timeout);
  child.stop();
  return result;
}

}  // namespace bandscore
