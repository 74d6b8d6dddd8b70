// Partner: a predictor program as the lockstep exchange sees it: send a
// number's line, read one answer line, look for output beyond it, and end
// it. In the programs it is a child process (see child_partner.h); tests
// hand in scripted partners.
#ifndef LOCKSTEP_PARTNER_H_
#define LOCKSTEP_PARTNER_H_

#include <string_view>

#include "process/child.h"

namespace lockstep {

using process::Clock;
using process::Deadline;

class Partner {
 public:
  virtual ~Partner() = default;

  // Writes all of bytes to the program's input.
  virtual process::IoResult send(std::string_view bytes, Deadline deadline) = 0;

  // Reads the next line of the program's output, of at most
  // stream::kLongestAnswerLine bytes.
  virtual process::LineResult readLine(Deadline deadline) = 0;

  // True when output is waiting beyond the lines already taken, also once
  // the program has ended.
  virtual bool hasMoreOutput() = 0;

  // Closes the program's input and waits for it to end until the deadline,
  // taking what it still writes; past the deadline its group is killed.
  // The program is reaped.
  virtual process::Ending finish(Deadline deadline) = 0;

  // Kills the program's group at once and reaps the program.
  virtual process::Ending stop() = 0;
};

}  // namespace lockstep

#endif  // LOCKSTEP_PARTNER_H_
