#include "scoring/replay.h"

#include <cstring>

#include "lockstep/child_partner.h"
#include "lockstep/exchange.h"

namespace scoring {

namespace {

// The program at path, with arguments as its argv (argv[0] first), or path
// alone.
process::Command predictorCommand(const std::string& path,
                                  const std::vector<std::string>& arguments) {
  process::Command command;
  command.program = path;
  command.argv = arguments.empty() ? std::vector<std::string>{path} : arguments;
  command.ownGroup = true;  // whatever it starts is stopped with it
  command.in = process::Stdio::pipe();
  command.out = process::Stdio::pipe();
  command.err = process::Stdio::pipe();
  return command;
}

// Every number in turn, each answer kept; the fault that ended it, if any.
lockstep::Fault exchangeAll(lockstep::Exchange& talk, const std::vector<Number>& nbrs,
                            const AnswerCallback& onAnswer, Replay& result) {
  for (const Number nbr : nbrs) {
    lockstep::Fault fault = talk.send(nbr);
    result.numbersSent = talk.taken();
    if (!fault.ok()) return fault;
    const lockstep::Reply reply = talk.receive();
    if (!reply.fault.ok()) return reply.fault;
    result.bands.push_back(reply.band);
    result.latenciesNs.push_back(
        std::chrono::duration_cast<std::chrono::nanoseconds>(reply.latency).count());
    if (onAnswer) onAnswer(result.bands.size());
  }
  return talk.finish().fault;
}

}  // namespace

Replay replay(const std::string& path, const std::vector<Number>& nbrs, Clock::duration timeout,
              const AnswerCallback& onAnswer, const std::vector<std::string>& arguments) {
  Replay result;
  lockstep::ChildPartner child;
  const int startError = child.start(predictorCommand(path, arguments));
  if (startError != 0) {
    result.problem = "cannot start " + path + ": " + std::strerror(startError);
    result.startError = startError;
    return result;
  }
  lockstep::Exchange talk(child, timeout);
  const lockstep::Fault fault = exchangeAll(talk, nbrs, onAnswer, result);
  child.stop();
  result.errorTail = child.errorTail().lines();
  if (lockstep::mayBeMisaligned(fault)) {
    // Where the stray line is found, and so what was answered before it,
    // depends on timing: nothing of it is kept.
    result.numbersSent = 0;
    result.bands.clear();
    result.latenciesNs.clear();
    result.problem = lockstep::misalignedProblem();
  } else {
    result.problem = lockstep::describe(fault);
  }
  return result;
}

}  // namespace scoring
