#include "process/signal_policy.h"

#include <errno.h>

#include "process/live_children.h"
#include "process/orphans.h"
#include "stream/signal_end.h"

namespace process {
namespace {

// Kills the children and the adopted orphans, then lets the signal end the
// program as it would have (stream::endBySignal). The other ending signals
// are blocked meanwhile, so that the handler runs once.
void endWithChildren(int signalNumber) {
  const int savedErrno = errno;
  killLiveChildrenForGood();
  (void)endOrphans();
  stream::endBySignal(signalNumber);
  errno = savedErrno;
}

}  // namespace

std::vector<int> endingSignals() {
  std::vector<int> signals = {SIGHUP,  SIGINT,    SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2,
                              SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ};
#ifdef SIGIO
  signals.push_back(SIGIO);
#endif
#ifdef SIGPWR
  signals.push_back(SIGPWR);
#endif
#ifdef SIGSTKFLT
  signals.push_back(SIGSTKFLT);
#endif
#ifdef SIGRTMIN
  for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber) {
    signals.push_back(signalNumber);
  }
#endif
  return signals;
}

int SignalPolicy::install() {
  const std::vector<int> ending = endingSignals();
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  for (int signalNumber : ending) sigaddset(&action.sa_mask, signalNumber);
  std::vector<int> handled = ending;
  handled.insert(handled.begin(), SIGPIPE);
  for (int signalNumber : handled) {
    if (signalNumber <= 0 || signalNumber >= NSIG) continue;
    const std::size_t i = static_cast<std::size_t>(signalNumber);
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
  for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
    const std::size_t i = static_cast<std::size_t>(signalNumber);
    if (!changed_[i]) continue;
    (void)sigaction(signalNumber, &previous_[i], nullptr);  // an action read back from sigaction
    changed_[i] = false;
  }
}

}  // namespace process
