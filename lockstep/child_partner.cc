/*
 * Passes each step of the exchange straight to the one child process it owns, adding only the
 * length limit on answer lines. The child must have been started before the exchange uses it.
 */
#include "lockstep/child_partner.h"

#include "stream/answer_line.h"

namespace lockstep {

int ChildPartner::start(const process::Command& command) { return child_.start(command); }

process::IoResult ChildPartner::send(std::string_view bytes, Deadline deadline) {
  return child_.write(bytes, deadline);
}

process::LineResult ChildPartner::readLine(Deadline deadline) {
  return child_.readLine(deadline, stream::kLongestAnswerLine);
}

bool ChildPartner::hasMoreOutput() { return child_.hasMoreOutput(); }

process::Ending ChildPartner::finish(Deadline deadline) { return child_.finish(deadline); }

process::Ending ChildPartner::stop() { return child_.kill(); }

}  // namespace lockstep
