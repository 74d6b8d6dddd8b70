// Ending: how a child ended, with the resources it used; and the calls that
// wait for a child, kill its group and reap it.
#ifndef PROCESS_REAP_H_
#define PROCESS_REAP_H_

#include <sys/resource.h>
#include <sys/types.h>

#include "stream/write_all.h"

namespace process {

using stream::Clock;
using stream::Deadline;
using stream::kNoDeadline;

struct Ending {
  enum class Kind {
    exited,    // code: its exit status
    signaled,  // code: the signal that ended it
    running,   // the deadline passed first; nothing was reaped
    unknown,   // the wait failed; code: its errno value
  };
  Kind kind = Kind::unknown;
  int code = 0;
  bool killed = false;  // we sent it SIGKILL before it was reaped
  rusage usage{};       // CPU times, peak resident memory (ru_maxrss, KiB)

  bool exitedWith(int status) const { return kind == Kind::exited && code == status; }
  bool signaledBy(int signalNumber) const { return kind == Kind::signaled && code == signalNumber; }
};

// True once pid has ended (or cannot be waited for), without reaping it:
// while it is not reaped its id and group id stay taken.
bool hasEnded(pid_t pid);

// Reaps pid, waiting as long as it takes; EINTR is retried. Takes it out
// of the table of live children.
Ending reap(pid_t pid);

// Waits until pid has ended or the deadline passes; exitWatch, when valid,
// is the descriptor that tells (else the wait polls in short steps). Reaps
// nothing; false when the deadline passed first.
bool awaitEnd(pid_t pid, int exitWatch, Deadline deadline);

// Sends SIGKILL to pid's process group (when it leads one) and to pid.
void killGroup(pid_t pid);

}  // namespace process

#endif  // PROCESS_REAP_H_
