#include "process/live_children.h"

#include <errno.h>
#include <signal.h>
#include <sys/wait.h>

#include <atomic>

namespace process {
namespace {

// 0 marks a free slot. Lock-free atomics, so the handler may read them.
std::atomic<pid_t> liveChildren[kMostLiveChildren];

static_assert(std::atomic<pid_t>::is_always_lock_free, "the table must be signal-safe");

}  // namespace

bool addLiveChild(pid_t pid) {
  for (std::atomic<pid_t>& slot : liveChildren) {
    pid_t free = 0;
    if (slot.compare_exchange_strong(free, pid)) return true;
  }
  return false;
}

void removeLiveChild(pid_t pid) {
  for (std::atomic<pid_t>& slot : liveChildren) {
    pid_t held = pid;
    if (slot.compare_exchange_strong(held, 0)) return;
  }
}

void killLiveChildren() {
  for (const std::atomic<pid_t>& slot : liveChildren) {
    const pid_t pid = slot.load();
    if (pid <= 0) continue;
    // ESRCH means there is no such group, or nothing left: nothing to do.
    (void)kill(-pid, SIGKILL);
    (void)kill(pid, SIGKILL);
  }
  // Then each is reaped: nothing is left for the system to clean up.
  for (std::atomic<pid_t>& slot : liveChildren) {
    const pid_t pid = slot.exchange(0);
    if (pid <= 0) continue;
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
}

}  // namespace process
