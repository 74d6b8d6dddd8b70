// bandwrap: runs a predictor program as a child and answers each of its
// bands calibrated, so that the next number falls in it with the asked share
// in the long run, whatever the program and the stream.
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>

#include "bandwrap/calibration.h"
#include "bandwrap/child.h"
#include "bandwrap/lockstep.h"
#include "bandwrap/options.h"
#include "cli/option_fault.h"
#include "process/signal_policy.h"
#include "stream/stream.h"
#include "stream/write_all.h"

namespace {

void say(int fd, const std::string& text) { (void)stream::writeAll(fd, text.data(), text.size()); }

// A program that cannot be started gets the statuses a shell gives: 127
// when it is not there, 126 when it cannot be run.
int startFailure(const std::string& program, int error) {
  say(2, "bandwrap: " + program + ": cannot start: " + std::strerror(error) + "\n");
  return error == ENOENT ? stream::kExitNotFound : stream::kExitCannotRun;
}

// Ends bandwrap the way a closed output pipe ends every program of the line
// protocol: by SIGPIPE.
int endByBrokenPipe() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  (void)sigaction(SIGPIPE, &action, nullptr);
  sigset_t pipeSignal;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  (void)sigprocmask(SIG_UNBLOCK, &pipeSignal, nullptr);
  (void)raise(SIGPIPE);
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
  bandwrap::ChildPartner child;
  const int startError = child.start(options.command);
  if (startError != 0) return startFailure(program, startError);

  stream::LineReader reader;
  const auto timeout = std::chrono::duration_cast<bandwrap::Clock::duration>(
      std::chrono::duration<double>(options.timeoutSeconds));
  const bandwrap::Outcome outcome = bandwrap::runLockstep(
      reader, child, *calibrator, timeout, bandwrap::standardOutput(), options.decimals);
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
