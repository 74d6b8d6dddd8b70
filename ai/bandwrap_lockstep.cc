/*
 * Drives the program one number at a time: a parsed number is sent, the answer line is read and
 * checked, and the band in it is calibrated and written to the sink. The program's raw band is
 * kept until the next number arrives, which shows the calibrator how well it predicted. Bad
 * answers, timeouts and early ends become a problem text and end the run as misbehaved, while a
 * closed output or a failed read of the input has an outcome of its own. The partner is finished
 * or stopped on each way out.
 */
#include "ai/bandwrap_lockstep.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>

#include "bandscore/answer_line.h"
#include "stream/answer.h"
#include "stream/parse_number.h"
#include "stream/write_all.h"

namespace bandwrap {
namespace {

using stream::Band;
using stream::Number;

// runLockstep compares the result with EPIPE, so a sink has to return an errno value. The context
// is not needed here.
int writeStandardOutput(void*, const char* data, std::size_t size) {
  return stream::writeAll(1, data, size);
}

std::string atNumber(std::size_t t) { return " at number " + std::to_string(t); }

// The number's line as the partner gets it: plain decimal, a line feed.
std::string numberLine(Number nbr) {
  // The longest number, -9223372036854775808, takes 20 bytes. to_chars is given one byte less than
  // the array so that the line feed has room, and it writes no terminating zero.
  char text[24];
  const std::to_chars_result written = std::to_chars(text, text + sizeof text - 1, nbr);
  *written.ptr = '\n';
  return std::string(text, static_cast<std::size_t>(written.ptr + 1 - text));
}

// The program gets a fresh timeout to end after closing a pipe, so one number can take up to about
// two timeouts. A killed program was still running when that time ran out, so there is no exit
// status of its own to report.
std::string endedEarly(Partner& partner, std::size_t t, Clock::duration timeout) {
  const Ending ending = partner.finish(Clock::now() + timeout);
  if (ending.kind == Ending::Kind::killed) return "closed its output early" + atNumber(t);
  return "ended early (" + describeEnding(ending) + ")" + atNumber(t);
}

// Either raw is set or problem has text, and runLockstep tests raw alone.
struct Exchange {
  std::optional<Band> raw;  // the program's band; none when it misbehaved
  std::string problem;
};

// Sends number t (counted from 1) and takes the program's answer to it.
Exchange exchange(Partner& partner, Number nbr, std::size_t t, Clock::duration timeout,
                  const std::optional<Band>& previous, conformal::BandCalibrator& calibrator) {
  Exchange result;
  // Output waiting before number t is sent cannot answer it. Left unread, it would be taken for
  // that answer and shift the later ones by one. At t = 3 the surplus line is therefore charged to
  // number 2.
  if (partner.hasMoreOutput()) {
    result.problem = t == 1 ? std::string("output before the first number")
                            : "more than one answer line" + atNumber(t - 1);
    return result;
  }
  // One deadline covers both sending and answering: with a timeout of 5 s, a send that takes 2 s
  // leaves 3 s for the answer.
  const Deadline deadline = Clock::now() + timeout;
  const Sent sent = partner.send(numberLine(nbr), deadline);
  switch (sent.kind) {
    case Sent::Kind::done:
      break;
    case Sent::Kind::closed:
      result.problem = endedEarly(partner, t, timeout);
      return result;
    case Sent::Kind::timedOut:
      result.problem = "did not take the number within " + describeSeconds(timeout) + atNumber(t);
      return result;
    case Sent::Kind::failed:
      result.problem =
          std::string("cannot send the number: ") + std::strerror(sent.error) + atNumber(t);
      return result;
  }
  // The previous band meets its next number while the program works.
  if (previous) conformal::observe(calibrator, *previous, nbr);

  // The calibrator has counted number t by now, so the band calibrated from this answer rests on
  // the misses and hits up to t. Number 1 has no band before it and teaches nothing.
  const Reply reply = partner.readLine(deadline);
  switch (reply.kind) {
    case Reply::Kind::line:
      break;
    case Reply::Kind::timedOut:
      result.problem = "no answer within " + describeSeconds(timeout) + atNumber(t);
      return result;
    case Reply::Kind::endOfOutput:
      result.problem = endedEarly(partner, t, timeout);
      return result;
    case Reply::Kind::overlong:
      result.problem = "malformed answer, longer than " + std::to_string(kLongestAnswerLine) +
                       " bytes" + atNumber(t);
      return result;
    case Reply::Kind::failed:
      result.problem =
          std::string("cannot read the answer: ") + std::strerror(reply.error) + atNumber(t);
      return result;
  }
  // The program's bytes enter a problem text only through quotedLine, which keeps the text on one
  // line and short.
  const bandscore::AnswerRead read = bandscore::readAnswerLine(reply.line);
  switch (read.kind) {
    case bandscore::AnswerRead::Kind::band:
      result.raw = read.band;
      break;
    case bandscore::AnswerRead::Kind::malformed:
      result.problem = "malformed answer " + bandscore::quotedLine(reply.line) + atNumber(t);
      break;
    case bandscore::AnswerRead::Kind::lowerAboveUpper:
      result.problem =
          "lower above upper in the answer " + bandscore::quotedLine(reply.line) + atNumber(t);
      break;
  }
  return result;
}

// Once input has ended: the program must write nothing more and end by
// itself, with status 0, once its input is closed.
std::string finishProgram(Partner& partner, std::size_t count, Clock::duration timeout) {
  const Ending ending = partner.finish(Clock::now() + timeout);
  // Tested before the kind of end, so surplus output is reported even when the program exited with
  // status 0 or had to be killed. An empty result means the program behaved.
  if (ending.wroteMore) {
    if (count == 0) return "output before the first number";
    return "more than one answer line" + atNumber(count);
  }
  if (ending.kind == Ending::Kind::exited && ending.code == 0) return "";
  if (ending.kind == Ending::Kind::killed) {
    return "did not end within " + describeSeconds(timeout) + " of the end of input";
  }
  return "ended with " + describeEnding(ending) + " at the end of input";
}

// After endedEarly the program has already been finished; in the other cases it may still be
// running and is killed here.
Outcome misbehaved(Partner& partner, std::string problem) {
  partner.stop();
  return Outcome{Outcome::Kind::misbehaved, std::move(problem)};
}

}  // namespace

AnswerSink standardOutput() { return AnswerSink{writeStandardOutput, nullptr}; }

std::string describeSeconds(Clock::duration duration) {
  // With %g, 1500 ms reads "1.5 s" and 2000 ms reads "2 s".
  const double seconds = std::chrono::duration<double>(duration).count();
  char text[32];
  std::snprintf(text, sizeof text, "%g s", seconds);
  return text;
}

Outcome runLockstep(stream::LineReader& reader, Partner& partner,
                    conformal::BandCalibrator& calibrator, Clock::duration timeout,
                    const AnswerSink& sink) {
  std::optional<Band> previous;  // the program's band for the number before
  std::size_t t = 0;             // numbers sent so far
  while (const auto line = reader.nextLine()) {
    const stream::ParseResult parsed = stream::parseNumber(*line);
    if (!parsed.ok) continue;
    ++t;
    const Exchange answered = exchange(partner, parsed.nbr, t, timeout, previous, calibrator);
    if (!answered.raw) return misbehaved(partner, answered.problem);
    // Only the output gets the calibrated band. previous keeps the raw one, because observe has to
    // judge the program's own bounds and not those already adjusted.
    const Band band = conformal::calibratedBand(calibrator, *answered.raw);
    char text[stream::kAnswerCapacity];
    const std::size_t size = stream::formatAnswer(band.lower, band.upper, text);
    // On standard output EPIPE comes back as a value only while SIGPIPE is ignored. It means
    // nobody reads the answers any more, so the program is ended and its ending is not judged.
    if (sink.write(sink.context, text, size) == EPIPE) {
      partner.finish(Clock::now() + timeout);
      return Outcome{Outcome::Kind::outputClosed, ""};
    }
    // Any other failed write is dropped, as every program of the line
    // protocol does: the loop goes on with the next line.
    previous = answered.raw;
  }
  // The loop ends on a read error as well as at the end of input. This is tested first so that the
  // program is not judged on input that was cut short.
  if (reader.readEnd().failed()) {
    partner.finish(Clock::now() + timeout);
    return Outcome{Outcome::Kind::readFailure, ""};
  }
  std::string problem = finishProgram(partner, t, timeout);
  if (!problem.empty()) return Outcome{Outcome::Kind::misbehaved, std::move(problem)};
  return Outcome{};
}

}  // namespace bandwrap
