/*
 * Runs endBySignal in child processes through EXPECT_EXIT and judges it by how each child ended:
 * killed by the signal, or exited with a code that is reached only when endBySignal returns.
 */
#include "stream/signal_end.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>

namespace stream {
namespace {

// A caught or ignored signal, blocked too, in the child: endBySignal ends
// the process by it all the same.
void endFromCaughtAndBlocked(int signalNumber, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  (void)sigaction(signalNumber, &action, nullptr);
  sigset_t blocked;
  sigemptyset(&blocked);
  sigaddset(&blocked, signalNumber);
  (void)sigprocmask(SIG_BLOCK, &blocked, nullptr);
  endBySignal(signalNumber);
  // The 3 tells a return from endBySignal apart from a death by the signal.
  std::_Exit(3);
}

// Does nothing, so the process would live on if this handler still caught the signal.
void noteOnly(int) {}

TEST(EndBySignal, EndsByTheSignalWhateverItsActionAndMask) {
  for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) {
    EXPECT_EXIT(endFromCaughtAndBlocked(signalNumber, SIG_IGN),
                ::testing::KilledBySignal(signalNumber), "")
        << signalNumber;
    EXPECT_EXIT(endFromCaughtAndBlocked(signalNumber, noteOnly),
                ::testing::KilledBySignal(signalNumber), "")
        << signalNumber;
  }
}

TEST(EndBySignal, ReturnsWhenTheDefaultDoesNotEnd) {
  EXPECT_EXIT(endFromCaughtAndBlocked(SIGCHLD, noteOnly), ::testing::ExitedWithCode(3), "");
  // 0 is no signal's number: sigaction fails and endBySignal returns before raising.
  EXPECT_EXIT((endBySignal(0), std::_Exit(4)), ::testing::ExitedWithCode(4), "");
}

}  // namespace
}  // namespace stream
