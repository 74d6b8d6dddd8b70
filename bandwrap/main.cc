// bandwrap: runs a predictor program as a child and answers each of its
// bands calibrated, so that the next number falls in it with the asked share
// in the long run, whatever the program and the stream.
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "bandwrap/calibration.h"
#include "bandwrap/lockstep.h"
#include "bandwrap/options.h"
#include "cli/option_fault.h"
#include "lockstep/child_partner.h"
#include "process/orphans.h"
#include "process/signal_policy.h"
#include "process/spawn.h"
#include "process/standard_streams.h"
#include "process/start_problem.h"
#include "stream/signal_end.h"
#include "stream/stream.h"
#include "stream/write_all.h"

namespace {

void say(int fd, const std::string& text) { (void)stream::writeAll(fd, text.data(), text.size()); }

// A program that cannot be started gets the statuses a shell gives: 127
// when it is not there, 126 when it cannot be run (a file that is there
// but names an interpreter that is not, too).
int startFailure(const std::string& program, int error) {
  std::string reason = std::strerror(error);
  int status = error == ENOENT ? stream::kExitNotFound : stream::kExitCannotRun;
  if (error == ENOENT) {
    const char* path = std::getenv("PATH");
    const std::string file = process::searchIn(path != nullptr ? path : "/usr/bin:/bin", program);
    const std::string problem = file.empty() ? "" : process::startProblem(file);
    if (!problem.empty()) {
      reason = problem;
      status = stream::kExitCannotRun;
    }
  }
  say(2, "bandwrap: " + program + ": cannot start: " + reason + "\n");
  return status;
}

// Ends bandwrap the way a closed output pipe ends every program of the line
// protocol: by SIGPIPE.
int endByBrokenPipe() {
  stream::endBySignal(SIGPIPE);
  return stream::kExitFailure;
}

int wrap(const bandwrap::Options& options) {
  const std::string& program = options.command.front();
  std::optional<conformal::BandCalibrator> calibrator = bandwrap::makeCalibrator(options.coverage);
  if (!calibrator) {
    say(2, "bandwrap: no calibration for coverage " + std::to_string(options.coverage) + "\n");
    return stream::kExitUsage;
  }
  // The signals as every program of the line protocol has them; then a
  // broken pipe becomes an error to handle, and an interrupt, hang-up or
  // termination ends the child's group before bandwrap.
  stream::startUp();
  process::SignalPolicy signalPolicy;
  const int policyError = signalPolicy.install();
  if (policyError != 0) {
    say(2, std::string("bandwrap: cannot set the signal actions: ") + std::strerror(policyError) +
               "\n");
    return stream::kExitFailure;
  }
  // What the child's descendants leave behind comes back to bandwrap, to
  // be ended at the finish (where the system allows: see orphans.h).
  (void)process::adoptOrphans();
  process::Command command;
  command.argv = options.command;
  command.searchPath = true;
  command.ownGroup = true;
  command.in = process::Stdio::pipe();
  command.out = process::Stdio::pipe();
  // Through a pipe that bandwrap relays to its own standard error: a child
  // in a group of its own that wrote to a terminal set to stop background
  // writers (stty tostop) would be stopped.
  command.err = process::Stdio::pipe();
  lockstep::ChildPartner child;
  child.relayErrorTo(2);
  const int startError = child.start(command);
  if (startError != 0) return startFailure(program, startError);

  stream::LineReader reader;
  const auto timeout = std::chrono::duration_cast<bandwrap::Clock::duration>(
      std::chrono::duration<double>(options.timeoutSeconds));
  const bandwrap::Outcome outcome = bandwrap::runLockstep(
      reader, child, *calibrator, timeout, bandwrap::standardOutput(), options.decimals);
  process::endOrphans();
  switch (outcome.kind) {
    case bandwrap::Outcome::Kind::endOfInput:
      return stream::kExitSuccess;
    case bandwrap::Outcome::Kind::readFailure:
      return stream::finishRun(reader);
    case bandwrap::Outcome::Kind::misbehaved:
      say(2, "bandwrap: " + program + ": " + outcome.problem + "\n");
      return stream::kExitFailure;
    case bandwrap::Outcome::Kind::outputClosed:
      return endByBrokenPipe();
  }
  return stream::kExitFailure;
}

}  // namespace

int main(int argc, char** argv) {
  if (const int error = process::openClosedStandardStreams(); error != 0) return 1;
  const bandwrap::Parsed parsed = bandwrap::parseOptions(argc, argv);
  switch (parsed.kind) {
    case bandwrap::Parsed::Kind::help:
      say(1, bandwrap::usageText());
      return stream::kExitSuccess;
    case bandwrap::Parsed::Kind::version:
      say(1, "bandwrap " NUMBERSTREAM_VERSION "\n");
      return stream::kExitSuccess;
    case bandwrap::Parsed::Kind::usageError:
      say(2, cli::usageFailureText("bandwrap", parsed.error));
      return stream::kExitUsage;
    case bandwrap::Parsed::Kind::run:
      break;
  }
  return wrap(parsed.options);
}
