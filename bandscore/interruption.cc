/*
 * One flag, set by the SIGINT handler and shared read-only through interrupted(), both tells the
 * runs to stop and marks the next interrupt as the second.
 */
#include "bandscore/interruption.h"

#include <signal.h>

#include <cerrno>

#include "process/live_children.h"
#include "stream/signal_end.h"

namespace bandscore {

namespace {

std::atomic<bool> interruptFlag{false};
// An atomic built on a lock could deadlock if the signal arrived while the interrupted thread held
// it.
static_assert(std::atomic<bool>::is_always_lock_free, "the handler sets it");

void onInterrupt(int signalNumber) {
  // The interrupted code may be about to read errno, which the calls below can change.
  const int savedErrno = errno;
  if (interruptFlag.exchange(true)) {
    // The second: end now, the children with it.
    process::killLiveChildrenForGood();
    stream::endBySignal(signalNumber);
  } else {
    process::stopLiveChildrenForGood();
  }
  errno = savedErrno;
}

}  // namespace

int catchInterrupt() {
  struct sigaction previous {};
  if (sigaction(SIGINT, nullptr, &previous) != 0) return errno;
  if (previous.sa_handler == SIG_IGN) return 0;
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  // SIGINT itself stays blocked while its handler runs, so a second one waits for the first to
  // return.
  sigemptyset(&action.sa_mask);
  return sigaction(SIGINT, &action, nullptr) == 0 ? 0 : errno;
}

const std::atomic<bool>& interrupted() { return interruptFlag; }

void endByInterrupt() { stream::endBySignal(SIGINT); }

}  // namespace bandscore
