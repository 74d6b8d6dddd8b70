// ChildPartner: the predictor program run as a child process through the
// process library, as the lockstep exchange talks to it. The caller's
// command says how: pipes on its standard input and output (needed), its
// standard error a pipe (kept as a tail) or inherited (passed through), a
// process group of its own that is killed whole when it misbehaves.
#ifndef LOCKSTEP_CHILD_PARTNER_H_
#define LOCKSTEP_CHILD_PARTNER_H_

#include "lockstep/partner.h"
#include "process/child.h"

namespace lockstep {

class ChildPartner : public Partner {
 public:
  // Starts the command. 0, or the errno value of why it did not start.
  int start(const process::Command& command);

  process::IoResult send(std::string_view bytes, Deadline deadline) override;
  process::LineResult readLine(Deadline deadline) override;
  bool hasMoreOutput() override;
  process::Ending finish(Deadline deadline) override;
  process::Ending stop() override;

  // Has what the child writes on standard error, when that is a pipe,
  // copied to fd as it is read, while the exchange waits on the child
  // (call before start).
  void relayErrorTo(int fd) { child_.relayErrorTo(fd); }

  // The last lines the child wrote on standard error, when that is a pipe.
  const process::OutputTail& errorTail() const { return child_.errorTail(); }

 private:
  process::Child child_;
};

}  // namespace lockstep

#endif  // LOCKSTEP_CHILD_PARTNER_H_
