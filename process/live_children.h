// The children spawn started that are not reaped yet, in a fixed table that
// a signal handler may walk: the signal policy kills them all before the
// program ends.
#ifndef PROCESS_LIVE_CHILDREN_H_
#define PROCESS_LIVE_CHILDREN_H_

#include <signal.h>
#include <sys/types.h>

#include <cstddef>

namespace process {

// The most children alive at once.
constexpr std::size_t kMostLiveChildren = 1024;

// Enters pid; false when the table is full.
bool addLiveChild(pid_t pid);

// Takes pid out, once it is about to be reaped.
void removeLiveChild(pid_t pid);

// True while pid is in the table.
bool isLiveChild(pid_t pid);

// The count of children in the table now.
std::size_t liveChildCount();

// Sends SIGKILL to the process group of each child in the table, and to
// the child itself (in case it is in no group of its own, or not yet),
// then reaps each and empties the table. A child being started (see
// StartingChild) on another thread is waited for first, a second at most,
// so that it is taken too. Async-signal-safe; meant for a program about to
// end.
void killLiveChildren();

// Like killLiveChildren, and from then on no child starts: for the handler
// of a signal that ends the program, whichever thread it runs on.
void killLiveChildrenForGood();

// Sends SIGKILL to each child in the table and to its group, and from then
// on no child starts; the children stay in the table, to be reaped by the
// threads that started them. Async-signal-safe: for a program that goes
// on after an interrupt to report what had finished.
void stopLiveChildrenForGood();

// Held by spawn from before the fork until the child is in the table.
// Every signal is blocked in its thread meanwhile, so that a handler that
// kills the live children runs on another thread (or once the guard is
// gone) and never waits for the start it interrupted.
class StartingChild {
 public:
  StartingChild();
  ~StartingChild();
  StartingChild(const StartingChild&) = delete;
  StartingChild& operator=(const StartingChild&) = delete;

  // 0; EINTR once the program is ending (start nothing); or the errno
  // value of the signal mask that could not be set.
  int error() const { return error_; }

 private:
  sigset_t saved_{};
  int error_ = 0;
  bool counted_ = false;
};

}  // namespace process

#endif  // PROCESS_LIVE_CHILDREN_H_
