/*
 * Turns a fault value into its one line of text, built from the kind, the detail and usually the
 * number. Stray output also has a fixed wording without a number, for use where the place it was
 * found must not show.
 */
#include "lockstep/fault.h"

#include "stream/answer_line.h"

namespace lockstep {
namespace {

std::string atNumber(std::size_t t) { return " at number " + std::to_string(t); }

}  // namespace

std::string describe(const Fault& fault) {
  const std::string at = atNumber(fault.number);
  switch (fault.kind) {
    case Fault::Kind::none:
      return "";
    case Fault::Kind::strayOutput:
      // Number 0 means nothing had been sent yet, so there is no answer the output could follow.
      if (fault.number == 0) return "output before the first number";
      return "more than one answer line" + at;
    case Fault::Kind::notTaken:
      return "did not take the number within " + fault.detail + at;
    case Fault::Kind::sendFailed:
      return "cannot send the number: " + fault.detail + at;
    case Fault::Kind::noAnswer:
      // A program that is silent from the first number on most often holds
      // its answers in an output buffer that it does not flush.
      if (fault.number > 1) return "no answer within " + fault.detail + at;
      // Only number 1 gets the hint: a program that has answered before evidently got its lines
      // out.
      return "no answer within " + fault.detail +
             " (is its output buffered? flush after each line)" + at;
    case Fault::Kind::endedEarly:
      return "ended early (" + fault.detail + ")" + at;
    case Fault::Kind::closedEarly:
      return "closed its output early" + at;
    case Fault::Kind::readFailed:
      return "cannot read the answer: " + fault.detail + at;
    case Fault::Kind::overlong:
      return "malformed answer, longer than " + std::to_string(stream::kLongestAnswerLine) +
             " bytes" + at;
    case Fault::Kind::malformed:
      return "malformed answer " + fault.detail + at;
    case Fault::Kind::lowerAboveUpper:
      return "lower above upper in the answer " + fault.detail + at;
    case Fault::Kind::notEnded:
      // The end of input belongs to no single number, so this text and the next leave the number
      // out.
      return "did not end within " + fault.detail + " of the end of input";
    case Fault::Kind::endStatus:
      return "ended with " + fault.detail + " at the end of input";
  }
  // Reached only by a value outside the enum, since each kind returns above.
  return "";
}

bool mayBeMisaligned(const Fault& fault) { return fault.kind == Fault::Kind::strayOutput; }

std::string misalignedProblem() {
  return "more answer lines than numbers; answers out of step and not scored";
}

}  // namespace lockstep
