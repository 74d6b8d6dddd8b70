#include "bandwrap/child.h"

#include "stream/answer_line.h"

namespace bandwrap {

int ChildPartner::start(const std::vector<std::string>& argv) {
  process::Command command;
  command.argv = argv;
  command.searchPath = true;
  command.ownGroup = true;
  command.in = process::Stdio::pipe();
  command.out = process::Stdio::pipe();
  // Through a pipe that bandwrap relays to its own standard error: a child
  // in a group of its own that wrote to a terminal set to stop background
  // writers (stty tostop) would be stopped.
  command.err = process::Stdio::pipe();
  child_.relayErrorTo(2);
  return child_.start(command);
}

process::IoResult ChildPartner::send(std::string_view bytes, Deadline deadline) {
  return child_.write(bytes, deadline);
}

process::LineResult ChildPartner::readLine(Deadline deadline) {
  return child_.readLine(deadline, stream::kLongestAnswerLine);
}

bool ChildPartner::hasMoreOutput() { return child_.hasMoreOutput(); }

process::Ending ChildPartner::finish(Deadline deadline) { return child_.finish(deadline); }

process::Ending ChildPartner::stop() { return child_.kill(); }

}  // namespace bandwrap
