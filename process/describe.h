// Words for problem texts about a child: how it ended, how long it was given.
#ifndef PROCESS_DESCRIBE_H_
#define PROCESS_DESCRIBE_H_

#include <string>

#include "process/reap.h"

namespace process {

// "exit status 3", "signal SIGSEGV", "killed by its parent".
std::string describeExit(const Ending& ending);

// "0.2 s": a duration.
std::string describeSeconds(Clock::duration duration);

}  // namespace process

#endif  // PROCESS_DESCRIBE_H_
