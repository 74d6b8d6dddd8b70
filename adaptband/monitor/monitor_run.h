// The run of adaptband over standard input: one series or a series a key,
// numbers whole or decimal, answers with or without a verdict, and a state
// loaded at the start and saved at the end of input, on INT, HUP and TERM,
// and every --save-every seconds.
#ifndef ADAPTBAND_MONITOR_MONITOR_RUN_H_
#define ADAPTBAND_MONITOR_MONITOR_RUN_H_

#include "adaptband/options/command_line.h"
#include "adaptband/rule/adaptive_band.h"

namespace adaptband {

// Reads standard input to its end and returns the exit status: 0, 1 for a
// failed reading or a state that could not be saved at the end, 2 for a
// state file refused before anything was read. Ended by a caught signal,
// it saves the state and then ends by that signal.
int runMonitor(const Command& command, const AdaptiveBand& fresh);

}  // namespace adaptband

#endif  // ADAPTBAND_MONITOR_MONITOR_RUN_H_
