// Interruption: the first interrupt (Ctrl-C) during a run stops the
// programs that run at that moment and starts no more, and bandscore goes
// on to report the runs that had finished, saying it was interrupted; then
// it ends by the interrupt. A second interrupt ends it at once, as the
// signal policy does (process/signal_policy.h). An interrupt ignored when
// bandscore started stays ignored.
#ifndef BANDSCORE_INTERRUPTION_H_
#define BANDSCORE_INTERRUPTION_H_

#include <atomic>

namespace bandscore {

// Takes over SIGINT from the signal policy, which must be installed first;
// called once the streams are read, so that an interrupt while they are
// (a terminal's standard input, say) still ends bandscore at once. 0, or
// the errno value of the sigaction that failed.
int catchInterrupt();

// Set once the first interrupt came.
const std::atomic<bool>& interrupted();

// Ends the program by SIGINT, as it would have ended without this
// handling, once the report is out; returns only if that fails.
void endByInterrupt();

}  // namespace bandscore

#endif  // BANDSCORE_INTERRUPTION_H_
