// The children spawn started that are not reaped yet, in a fixed table that
// a signal handler may walk: the signal policy kills them all before the
// program ends.
#ifndef PROCESS_LIVE_CHILDREN_H_
#define PROCESS_LIVE_CHILDREN_H_

#include <sys/types.h>

#include <cstddef>

namespace process {

// The most children alive at once.
constexpr std::size_t kMostLiveChildren = 1024;

// Enters pid; false when the table is full.
bool addLiveChild(pid_t pid);

// Takes pid out, once it is about to be reaped.
void removeLiveChild(pid_t pid);

// Sends SIGKILL to the process group of each child in the table, and to
// the child itself (in case it is in no group of its own, or not yet),
// then reaps each and empties the table. Async-signal-safe; meant for a
// program about to end.
void killLiveChildren();

}  // namespace process

#endif  // PROCESS_LIVE_CHILDREN_H_
