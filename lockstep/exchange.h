// Exchange: the lockstep talk with one predictor program, as every partner
// of the line protocol has it: send one number, read its one answer line by
// a deadline, and only then the next number; at the end of input, close its
// input and see it end. Each step looks for output the program wrote beyond
// its answers: before a number is sent (output unasked) and before an
// answer is taken (a second line already written). A stray line still on
// its way when the answer is read cannot be told from the answer; it is
// found at a later look, at the latest once the program has ended.
//
// Every step returns a Fault (Kind::none when all went well); after a fault
// the caller stops the partner. Where the partner's output ended, the step
// has already waited for it to end (up to the timeout) to say how it ended.
#ifndef LOCKSTEP_EXCHANGE_H_
#define LOCKSTEP_EXCHANGE_H_

#include <cstddef>

#include "lockstep/fault.h"
#include "lockstep/partner.h"
#include "stream/band.h"

namespace lockstep {

struct Reply {
  stream::Band band;  // the answer, when fault is none
  Fault fault;
  Clock::duration latency;  // from the start of sending the number to having its answer
};

struct Ended {
  Fault fault;
  process::Ending ending;  // how the program ended, its resource usage included
};

class Exchange {
 public:
  // Each answer is waited for up to timeout from the start of sending its
  // number; the end, up to timeout from the end of input.
  Exchange(Partner& partner, Clock::duration timeout) : partner_(partner), timeout_(timeout) {}

  // Sends nbr as the next number: one line in plain decimal.
  Fault send(stream::Number nbr);

  // Reads the answer to the number sent last, a band with lower at most
  // upper, and refuses it when more output is already waiting behind it.
  Reply receive();

  // Once input has ended: the program must have written nothing more, and
  // end by itself with status 0 once its input is closed. It is reaped.
  Ended finish();

  // The numbers the program took: each sent whole.
  std::size_t taken() const { return taken_; }

 private:
  Fault endedEarly();
  Fault fault(Fault::Kind kind, std::string detail = "") const;

  Partner& partner_;
  Clock::duration timeout_;
  std::size_t number_ = 0;  // the number being exchanged, from 1
  std::size_t taken_ = 0;
  process::Clock::time_point sentAt_{};
};

}  // namespace lockstep

#endif  // LOCKSTEP_EXCHANGE_H_
