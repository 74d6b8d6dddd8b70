#include "stream/run.h"

#include <signal.h>

#include "stream/exit_status.h"
#include "stream/failure_log.h"

namespace stream {
namespace {

void restoreDefault(int signalNumber) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  (void)sigaction(signalNumber, &action, nullptr);
}

bool ignoredAtStart(int signalNumber) {
  struct sigaction current {};
  return sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

}  // namespace

void startUp() {
  // A closed output pipe and a termination request end the process, even
  // when the parent left them ignored.
  restoreDefault(SIGPIPE);
  restoreDefault(SIGTERM);
  // An interrupt or hang-up that the parent chose to ignore stays ignored.
  for (int signalNumber : {SIGINT, SIGHUP}) {
    if (!ignoredAtStart(signalNumber)) restoreDefault(signalNumber);
  }
  sigset_t ending;
  sigemptyset(&ending);
  for (int signalNumber : {SIGPIPE, SIGTERM, SIGINT, SIGHUP}) sigaddset(&ending, signalNumber);
  (void)sigprocmask(SIG_UNBLOCK, &ending, nullptr);
}

int finishRun(const LineReader& reader) {
  const ReadEnd& end = reader.readEnd();
  if (!end.failed()) return kExitSuccess;
  logFailure(failureText(end));
  return kExitFailure;
}

}  // namespace stream
