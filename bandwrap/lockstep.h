// The lockstep loop of bandwrap: every number read goes to the predictor,
// its answer comes back calibrated, and only then is the next number read.
#ifndef BANDWRAP_LOCKSTEP_H_
#define BANDWRAP_LOCKSTEP_H_

#include <cstddef>
#include <string>

#include "conformal/band_calibrator.h"
#include "lockstep/partner.h"
#include "stream/line_reader.h"
#include "stream/scaled_number.h"

namespace bandwrap {

using lockstep::Clock;
using lockstep::Partner;

// Where the calibrated answer lines go: standard output in the program,
// a string in tests. write returns 0, or the errno value of a failed write.
struct AnswerSink {
  int (*write)(void* context, const char* data, std::size_t size);
  void* context;
};

// Standard output, written whole with stream::writeAll.
AnswerSink standardOutput();

struct Outcome {
  enum class Kind {
    endOfInput,    // input ended and the program ended cleanly
    readFailure,   // reading the input failed; the reader tells why
    misbehaved,    // the program misbehaved: problem says how
    outputClosed,  // the answers' reader is gone (EPIPE)
  };
  Kind kind = Kind::endOfInput;
  std::string problem;  // "no answer within 5 s at number 3"
};

// Reads every line, sends each that parses as a Number to partner (in
// plain decimal, one line), reads its answer within timeout, and writes the
// band calibrated by calibrator to sink; the calibrator learns each band's
// fate when the next number arrives. Lines that do not parse are skipped.
// With decimals (0 to 18, else stream::kWholeNumbers), numbers are read
// with up to that many digits after the point, sent times 10^decimals, and
// the answers written with that many decimals. The first skipped line that
// is a decimal number, or one with too many decimals or out of range, gets
// one word on standard error. Whatever the outcome, the partner has ended
// and been reaped on return.
Outcome runLockstep(stream::LineReader& reader, Partner& partner,
                    conformal::BandCalibrator& calibrator, Clock::duration timeout,
                    const AnswerSink& sink, int decimals = stream::kWholeNumbers);

}  // namespace bandwrap

#endif  // BANDWRAP_LOCKSTEP_H_
