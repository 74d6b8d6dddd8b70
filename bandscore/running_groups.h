// RunningGroups: the process groups of the predictors that run now, for the
// signal handler that kills them all when bandscore itself is ended. A fixed
// array of lock-free atomics, so that the handler may read it while runs
// start and end on other threads.
#ifndef BANDSCORE_RUNNING_GROUPS_H_
#define BANDSCORE_RUNNING_GROUPS_H_

#include <signal.h>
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

// Sends SIGKILL to every group held. A child being started (see
// StartingGuard) is waited for first, for a second at most. Async-signal-
// safe.
void killRunningGroups();

// Held while a child is started and its group added: a signal that ends
// bandscore then waits until the group is held, so that no child is left
// behind for starting at the wrong moment. The interrupt, hang-up and
// termination signals are blocked in this thread meanwhile, so that their
// handler runs on another thread (or once the guard is gone) and never waits
// for itself.
class StartingGuard {
 public:
  StartingGuard();
  ~StartingGuard();
  StartingGuard(const StartingGuard&) = delete;
  StartingGuard& operator=(const StartingGuard&) = delete;

 private:
  sigset_t saved_;
};

// The count of groups held now.
std::size_t runningGroupCount();

}  // namespace bandscore

#endif  // BANDSCORE_RUNNING_GROUPS_H_
