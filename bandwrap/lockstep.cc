#include "bandwrap/lockstep.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>

#include "process/describe.h"
#include "stream/answer.h"
#include "stream/answer_line.h"
#include "stream/decimal_number.h"
#include "stream/parse_number.h"
#include "stream/write_all.h"

namespace bandwrap {
namespace {

using process::Ending;
using process::IoResult;
using process::LineResult;
using stream::Band;
using stream::Number;

int writeStandardOutput(void*, const char* data, std::size_t size) {
  return stream::writeAll(1, data, size);
}

std::string atNumber(std::size_t t) { return " at number " + std::to_string(t); }

// The number's line as the partner gets it: plain decimal, a line feed.
std::string numberLine(Number nbr) {
  char text[24];
  const std::to_chars_result written = std::to_chars(text, text + sizeof text - 1, nbr);
  *written.ptr = '\n';
  return std::string(text, static_cast<std::size_t>(written.ptr + 1 - text));
}

std::string endedEarly(Partner& partner, std::size_t t, Clock::duration timeout) {
  const Ending ending = partner.finish(Clock::now() + timeout);
  if (ending.killed) return "closed its output early" + atNumber(t);
  return "ended early (" + process::describeExit(ending) + ")" + atNumber(t);
}

// Output beyond the answers to the first count numbers.
std::string extraOutput(std::size_t count) {
  if (count == 0) return "output before the first number";
  return "more than one answer line" + atNumber(count);
}

// A program that is silent from the first number on most often holds its
// answers in an output buffer that it does not flush.
std::string noAnswer(std::size_t t, Clock::duration timeout) {
  const std::string text = "no answer within " + process::describeSeconds(timeout);
  if (t > 1) return text + atNumber(t);
  return text + " (is its output buffered? flush after each line)" + atNumber(t);
}

std::string sendProblem(const IoResult& sent, Partner& partner, std::size_t t,
                        Clock::duration timeout) {
  switch (sent.kind) {
    case IoResult::Kind::done:
      break;
    case IoResult::Kind::closed:
      return endedEarly(partner, t, timeout);
    case IoResult::Kind::timedOut:
      return "did not take the number within " + process::describeSeconds(timeout) + atNumber(t);
    case IoResult::Kind::failed:
      return std::string("cannot send the number: ") + std::strerror(sent.error) + atNumber(t);
  }
  return "";
}

std::string replyProblem(const LineResult& reply, Partner& partner, std::size_t t,
                         Clock::duration timeout) {
  switch (reply.kind) {
    case LineResult::Kind::line:
      break;
    case LineResult::Kind::timedOut:
      return noAnswer(t, timeout);
    case LineResult::Kind::endOfOutput:
      return endedEarly(partner, t, timeout);
    case LineResult::Kind::overlong:
      return "malformed answer, longer than " + std::to_string(stream::kLongestAnswerLine) +
             " bytes" + atNumber(t);
    case LineResult::Kind::failed:
      return std::string("cannot read the answer: ") + std::strerror(reply.error) + atNumber(t);
  }
  return "";
}

struct Exchange {
  std::optional<Band> raw;  // the program's band; none when it misbehaved
  std::string problem;
};

// Sends number t (counted from 1) and takes the program's answer to it; the
// band answered for the number before meets this number meanwhile.
Exchange exchange(Partner& partner, Number nbr, std::size_t t, Clock::duration timeout,
                  const std::optional<Band>& previous, conformal::BandCalibrator& calibrator) {
  if (partner.hasMoreOutput()) return {std::nullopt, extraOutput(t - 1)};
  const Deadline deadline = Clock::now() + timeout;
  std::string problem = sendProblem(partner.send(numberLine(nbr), deadline), partner, t, timeout);
  if (!problem.empty()) return {std::nullopt, std::move(problem)};
  // The program works on the number while the calibrator learns from it.
  if (previous) conformal::observe(calibrator, *previous, nbr);

  const LineResult reply = partner.readLine(deadline);
  problem = replyProblem(reply, partner, t, timeout);
  if (!problem.empty()) return {std::nullopt, std::move(problem)};
  const stream::AnswerRead read = stream::readAnswerLine(reply.line);
  switch (read.kind) {
    case stream::AnswerRead::Kind::band:
      return {read.band, ""};
    case stream::AnswerRead::Kind::malformed:
      return {std::nullopt, "malformed answer " + stream::quotedLine(reply.line) + atNumber(t)};
    case stream::AnswerRead::Kind::lowerAboveUpper:
      return {std::nullopt,
              "lower above upper in the answer " + stream::quotedLine(reply.line) + atNumber(t)};
  }
  return {std::nullopt, "unknown answer" + atNumber(t)};
}

// Once input has ended: the program must write nothing more and end by
// itself, with status 0, once its input is closed.
std::string finishProgram(Partner& partner, std::size_t count, Clock::duration timeout) {
  const Ending ending = partner.finish(Clock::now() + timeout);
  if (partner.hasMoreOutput()) return extraOutput(count);
  if (ending.killed) {
    return "did not end within " + process::describeSeconds(timeout) + " of the end of input";
  }
  if (ending.exitedWith(0)) return "";
  return "ended with " + process::describeExit(ending) + " at the end of input";
}

// The answer line, with the decimals the numbers were read with.
std::size_t formatBand(const Band& band, int decimals, char* text) {
  if (decimals == stream::kWholeNumbers) return stream::formatAnswer(band.lower, band.upper, text);
  const auto places = static_cast<unsigned>(decimals);
  char* end = stream::formatDecimal(band.lower, places, text);
  *end++ = ' ';
  end = stream::formatDecimal(band.upper, places, end);
  *end++ = '\n';
  return static_cast<std::size_t>(end - text);
}

// One word for the first skipped line of each kind that a person may have
// meant as a number; other text is skipped without a word, as always.
void warnOnce(stream::ScaledRead::Kind kind, std::uint64_t lineNumber, std::string_view line,
              int decimals, bool* warned) {
  if (kind == stream::ScaledRead::Kind::notNumber || warned[static_cast<int>(kind)]) return;
  warned[static_cast<int>(kind)] = true;
  const std::string text =
      "bandwrap: " + stream::skippedLineText(kind, lineNumber, line, decimals) + "\n";
  (void)stream::writeAll(2, text.data(), text.size());
}

}  // namespace

AnswerSink standardOutput() { return AnswerSink{writeStandardOutput, nullptr}; }

Outcome runLockstep(stream::LineReader& reader, Partner& partner,
                    conformal::BandCalibrator& calibrator, Clock::duration timeout,
                    const AnswerSink& sink, int decimals) {
  std::optional<Band> previous;  // the program's band for the number before
  std::size_t t = 0;             // numbers sent so far
  std::uint64_t lineNumber = 0;
  bool warned[stream::kScaledReadKinds] = {};
  while (const auto line = reader.nextLine()) {
    ++lineNumber;
    const stream::ScaledRead parsed = stream::readScaled(*line, decimals);
    if (parsed.kind != stream::ScaledRead::Kind::number) {
      warnOnce(parsed.kind, lineNumber, *line, decimals, warned);
      continue;
    }
    ++t;
    Exchange answered = exchange(partner, parsed.nbr, t, timeout, previous, calibrator);
    if (!answered.raw) {
      partner.stop();
      return Outcome{Outcome::Kind::misbehaved, std::move(answered.problem)};
    }
    const Band band = conformal::answer(calibrator, *answered.raw);
    char text[2 * stream::kDecimalCapacity + 2];
    const std::size_t size = formatBand(band, decimals, text);
    if (sink.write(sink.context, text, size) == EPIPE) {
      partner.finish(Clock::now() + timeout);
      return Outcome{Outcome::Kind::outputClosed, ""};
    }
    // Any other failed write is dropped, as every program of the line
    // protocol does: the loop goes on with the next line.
    previous = answered.raw;
  }
  if (reader.readEnd().failed()) {
    partner.finish(Clock::now() + timeout);
    return Outcome{Outcome::Kind::readFailure, ""};
  }
  std::string problem = finishProgram(partner, t, timeout);
  if (!problem.empty()) return Outcome{Outcome::Kind::misbehaved, std::move(problem)};
  return Outcome{};
}

}  // namespace bandwrap
