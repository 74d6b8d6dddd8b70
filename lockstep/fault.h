// Fault: what went wrong with a predictor program in a lockstep exchange,
// as a value, and the one wording of it that bandwrap's message and
// bandscore's problem column both show. Numbers are counted from 1.
#ifndef LOCKSTEP_FAULT_H_
#define LOCKSTEP_FAULT_H_

#include <cstddef>
#include <string>

namespace lockstep {

struct Fault {
  enum class Kind {
    none,
    strayOutput,      // output beyond the answers to the first `number` numbers
    notTaken,         // its input stayed full until the deadline
    sendFailed,       // the write of the number failed
    noAnswer,         // no answer line by the deadline
    endedEarly,       // its output ended before the answer; detail: how it ended
    closedEarly,      // its output ended, and it did not end by the deadline
    readFailed,       // the read of the answer failed
    overlong,         // an answer line longer than stream::kLongestAnswerLine
    malformed,        // not two integers with one blank; detail: the line, quoted
    lowerAboveUpper,  // detail: the line, quoted
    notEnded,         // did not end by the deadline once its input was closed
    endStatus,        // ended at the end of input, but not with status 0; detail: how
  };
  Kind kind = Kind::none;
  std::size_t number = 0;  // the number it happened at (for strayOutput: answered so far)
  std::string detail;      // the timeout, the errno text, how it ended or the quoted line

  bool ok() const { return kind == Kind::none; }
};

// The one line that names the fault, e.g. "no answer within 5 s at number 3".
std::string describe(const Fault& fault);

// True when the program wrote lines that answer no number: from then on its
// answers and the numbers sent may be out of step, and where that is found
// depends on timing.
bool mayBeMisaligned(const Fault& fault);

// The problem of a run whose answers may be misaligned, the same whenever
// and wherever the stray output was found.
std::string misalignedProblem();

}  // namespace lockstep

#endif  // LOCKSTEP_FAULT_H_
