#include "process/signal_policy.h"

#include <errno.h>

#include "process/live_children.h"

namespace process {
namespace {

constexpr int kHandled[] = {SIGPIPE, SIGINT, SIGHUP, SIGTERM};

// Kills the children, then lets the signal end the program as it would
// have: back to the default action, raised again. The signal stays blocked
// until the handler returns, and is delivered then.
void endWithChildren(int signalNumber) {
  const int savedErrno = errno;
  killLiveChildren();
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  (void)sigaction(signalNumber, &action, nullptr);  // fails only for a bad number
  (void)raise(signalNumber);
  errno = savedErrno;
}

}  // namespace

int SignalPolicy::install() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < kSignals; ++i) {
    const int signalNumber = kHandled[i];
    if (sigaction(signalNumber, nullptr, &previous_[i]) != 0) {
      const int error = errno;
      restore();
      return error;
    }
    if (signalNumber == SIGPIPE) {
      action.sa_handler = SIG_IGN;
    } else if (previous_[i].sa_handler == SIG_IGN) {
      continue;  // stays ignored, as the program's parent asked
    } else {
      action.sa_handler = endWithChildren;
    }
    if (sigaction(signalNumber, &action, nullptr) != 0) {
      const int error = errno;
      restore();
      return error;
    }
    changed_[i] = true;
  }
  return 0;
}

void SignalPolicy::restore() {
  for (std::size_t i = 0; i < kSignals; ++i) {
    if (!changed_[i]) continue;
    (void)sigaction(kHandled[i], &previous_[i], nullptr);  // an action read back from sigaction
    changed_[i] = false;
  }
}

}  // namespace process
