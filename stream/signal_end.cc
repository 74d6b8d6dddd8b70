/*
 * Gives a signal its default action, then unblocks and raises it, so that one already pending
 * cannot reach the old handler first.
 */
#include "stream/signal_end.h"

#include <pthread.h>
#include <signal.h>

namespace stream {

void endBySignal(int signalNumber) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  if (sigaction(signalNumber, &action, nullptr) != 0) return;  // not a signal's number
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signalNumber);
  (void)pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  (void)raise(signalNumber);
}

}  // namespace stream
