// SignalPolicy: what a program that runs children does with the signals
// that end it. Installed, a write to a pipe whose reader is gone is an
// EPIPE error instead of a SIGPIPE that ends the program, and every other
// signal whose default action ends the program (endingSignals: HUP, INT,
// QUIT, TERM, USR1, USR2, ALRM, VTALRM, PROF, IO, PWR, XCPU, XFSZ, the
// real-time signals), unless ignored when the program started, first kills
// and reaps every live child with its process group (live_children.h) and
// then the orphans the program adopted (orphans.h), then ends the program
// by that same signal, so that no child is left behind.
// Faults of the program itself (SEGV, BUS, FPE, ILL, ABRT, TRAP, SYS) keep
// their actions, and KILL and STOP cannot be caught.
// The program's main owns one, installs it at start and restores it on the
// way out.
#ifndef PROCESS_SIGNAL_POLICY_H_
#define PROCESS_SIGNAL_POLICY_H_

#include <signal.h>

#include <vector>

namespace process {

// The signals that end a program by default and that the policy handles,
// SIGPIPE aside.
std::vector<int> endingSignals();

class SignalPolicy {
 public:
  SignalPolicy() = default;
  SignalPolicy(const SignalPolicy&) = delete;
  SignalPolicy& operator=(const SignalPolicy&) = delete;
  ~SignalPolicy() { restore(); }

  // 0, or the errno value of the sigaction that failed (what was set until
  // then is restored).
  int install();

  // Puts back the actions found at install.
  void restore();

 private:
  struct sigaction previous_[NSIG] = {};
  bool changed_[NSIG] = {};
};

}  // namespace process

#endif  // PROCESS_SIGNAL_POLICY_H_
