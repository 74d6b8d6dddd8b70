#include "process/live_children.h"

#include <errno.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>

#include <atomic>

namespace process {
namespace {

// 0 marks a free slot. Lock-free atomics, so the handler may read them.
std::atomic<pid_t> liveChildren[kMostLiveChildren];

static_assert(std::atomic<pid_t>::is_always_lock_free, "the table must be signal-safe");

// Children between their fork and their entry in the table, and whether the
// program is ending. A start counts itself and then looks at ending; the
// handler sets ending and then waits for the count: one of the two sees
// the other (both sequentially consistent).
std::atomic<int> childrenStarting{0};
std::atomic<bool> ending{false};
static_assert(std::atomic<int>::is_always_lock_free, "the handler reads it");
static_assert(std::atomic<bool>::is_always_lock_free, "the handler reads it");

// Waits, a second at most, until no child is being started.
void awaitStarts() {
  constexpr int kLongestWaitMs = 1000;
  const timespec step{0, 1000000};
  for (int waited = 0; childrenStarting.load() > 0 && waited < kLongestWaitMs; ++waited) {
    (void)nanosleep(&step, nullptr);  // EINTR: one step shorter, still bounded
  }
}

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

bool isLiveChild(pid_t pid) {
  for (const std::atomic<pid_t>& slot : liveChildren) {
    if (slot.load() == pid) return true;
  }
  return false;
}

std::size_t liveChildCount() {
  std::size_t count = 0;
  for (const std::atomic<pid_t>& slot : liveChildren) count += slot.load() > 0 ? 1u : 0u;
  return count;
}

void killLiveChildrenForGood() {
  ending = true;
  killLiveChildren();
}

StartingChild::StartingChild() {
  sigset_t all;
  sigfillset(&all);
  error_ = pthread_sigmask(SIG_SETMASK, &all, &saved_);
  if (error_ != 0) return;
  ++childrenStarting;
  counted_ = true;
  if (ending.load()) error_ = EINTR;
}

StartingChild::~StartingChild() {
  if (!counted_) return;
  --childrenStarting;
  (void)pthread_sigmask(SIG_SETMASK, &saved_, nullptr);  // only EINVAL, for a bad how
}

void stopLiveChildrenForGood() {
  ending = true;
  awaitStarts();
  for (const std::atomic<pid_t>& slot : liveChildren) {
    const pid_t pid = slot.load();
    if (pid <= 0) continue;
    // ESRCH means there is no such group, or nothing left: nothing to do.
    (void)kill(-pid, SIGKILL);
    (void)kill(pid, SIGKILL);
  }
}

void killLiveChildren() {
  awaitStarts();
  for (const std::atomic<pid_t>& slot : liveChildren) {
    const pid_t pid = slot.load();
    if (pid <= 0) continue;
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
