// RunningGroups: the process groups of the predictors that run now, for the
// signal handler that kills them all when bandscore itself is ended. A fixed
// array of lock-free atomics, so that the handler may read it while runs
// start and end on other threads.
#ifndef BANDSCORE_RUNNING_GROUPS_H_
#define BANDSCORE_RUNNING_GROUPS_H_

#include <sys/types.h>

#include <cstddef>

namespace bandscore {

// The most groups held at once: the most runs bandscore makes side by side.
constexpr std::size_t kMostRunningGroups = 256;

// Adds a group; false when all places are taken (the group is then not
// killed by the handler).
bool addRunningGroup(pid_t group);

// Removes a group added before; nothing when it is not there.
void removeRunningGroup(pid_t group);

// Sends SIGKILL to every group held. Async-signal-safe.
void killRunningGroups();

// The count of groups held now.
std::size_t runningGroupCount();

}  // namespace bandscore

#endif  // BANDSCORE_RUNNING_GROUPS_H_
