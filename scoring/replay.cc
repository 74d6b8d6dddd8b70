#include "bandscore/replay.h"

#include <cstring>

#include "process/describe.h"
#include "stream/answer_line.h"

namespace bandscore {

namespace {

std::string numberAt(std::size_t t) { return "number " + std::to_string(t + 1); }

using process::Child;
using process::describeExit;
using process::describeSeconds;
using process::Ending;
using process::IoResult;
using process::LineResult;
using stream::AnswerRead;
using stream::kLongestAnswerLine;
using stream::quotedLine;
using stream::readAnswerLine;

std::string endedEarly(Child& child, std::size_t t, Clock::duration timeout) {
  const Ending ending = child.finish(Clock::now() + timeout);
  if (ending.killed) return "closed its pipes early, at " + numberAt(t);
  return "ended early (" + describeExit(ending) + ") at " + numberAt(t);
}

// A program that is silent from the first number on most often holds its
// answers in an output buffer that it does not flush.
std::string noAnswer(std::size_t t, Clock::duration timeout) {
  const std::string text = "no answer to " + numberAt(t) + " within " + describeSeconds(timeout);
  if (t > 0) return text;
  return text + " (is its output buffered? flush after each line)";
}

// Output beyond the answers to the first count numbers.
std::string extraOutput(std::size_t count) {
  if (count == 0) return "wrote output before the first number";
  return "more than one answer line to " + numberAt(count - 1);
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
std::string exchange(Child& child, const std::vector<Number>& nbrs, std::size_t t,
                     Clock::duration timeout, Replay& replay) {
  if (child.hasMoreOutput()) return extraOutput(t);
  const std::string text = std::to_string(nbrs[t]) + "\n";
  const Deadline sent = Clock::now();
  const Deadline deadline = sent + timeout;
  const IoResult written = child.write(text, deadline);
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
  ++replay.numbersSent;

  const LineResult answer = child.readLine(deadline, kLongestAnswerLine);
  switch (answer.kind) {
    case LineResult::Kind::line:
      break;
    case LineResult::Kind::timedOut:
      return noAnswer(t, timeout);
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
  replay.bands.push_back(read.band);
  replay.latenciesNs.push_back(
      std::chrono::duration_cast<std::chrono::nanoseconds>(latency).count());
  return "";
}

// After the last answer: the program should end by itself, with status 0,
// once its input is closed, and write nothing more. Its output is kept
// while it ends, so that a late extra line is found whenever it comes.
std::string finishRun(Child& child, std::size_t count, Clock::duration timeout) {
  if (child.hasMoreOutput()) return extraOutput(count);
  const Ending ending = child.finish(Clock::now() + timeout);
  if (child.hasMoreOutput()) return extraOutput(count);
  if (ending.killed) {
    return "did not end within " + describeSeconds(timeout) + " of the end of input";
  }
  if (ending.exitedWith(0)) return "";
  return "ended with " + describeExit(ending) + " at the end of input";
}

// The program at path, with arguments as its argv (argv[0] first), or path
// alone.
process::Command predictorCommand(const std::string& path,
                                  const std::vector<std::string>& arguments) {
  process::Command command;
  command.program = path;
  command.argv = arguments.empty() ? std::vector<std::string>{path} : arguments;
  command.ownGroup = true;  // whatever it starts is stopped with it
  command.in = process::Stdio::pipe();
  command.out = process::Stdio::pipe();
  command.err = process::Stdio::pipe();
  return command;
}

}  // namespace

Replay replay(const std::string& path, const std::vector<Number>& nbrs, Clock::duration timeout,
              const AnswerCallback& onAnswer, const std::vector<std::string>& arguments) {
  Replay result;
  Child child;
  const int startError = child.start(predictorCommand(path, arguments));
  if (startError != 0) {
    result.problem = "cannot start " + path + ": " + std::strerror(startError);
    return result;
  }
  for (std::size_t t = 0; t < nbrs.size(); ++t) {
    result.problem = exchange(child, nbrs, t, timeout, result);
    if (!result.problem.empty()) break;
    if (onAnswer) onAnswer(result.bands.size());
  }
  if (result.problem.empty()) result.problem = finishRun(child, nbrs.size(), timeout);
  child.kill();
  result.errorTail = child.errorTail().lines();
  return result;
}

}  // namespace bandscore
