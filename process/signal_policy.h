// SignalPolicy: what a program that runs children does with the signals
// that end it. Installed, a write to a pipe whose reader is gone is an
// EPIPE error instead of a SIGPIPE that ends the program, and an interrupt,
// hang-up or termination signal (unless ignored when the program started)
// first kills and reaps every live child with its process group
// (live_children.h), then ends the program by that same signal, so that no
// child is left behind.
// The program's main owns one, installs it at start and restores it on the
// way out.
#ifndef PROCESS_SIGNAL_POLICY_H_
#define PROCESS_SIGNAL_POLICY_H_

#include <signal.h>

#include <cstddef>

namespace process {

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
  static constexpr std::size_t kSignals = 4;  // SIGPIPE, SIGINT, SIGHUP, SIGTERM
  struct sigaction previous_[kSignals] = {};
  bool changed_[kSignals] = {};
};

}  // namespace process

#endif  // PROCESS_SIGNAL_POLICY_H_
