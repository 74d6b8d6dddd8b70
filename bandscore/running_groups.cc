/*
 * Keeps process group ids in a fixed array whose places are claimed and freed by
 * compare-and-exchange, without a lock, so that a signal handler can walk it at any moment. A
 * count of children being started makes the kill hold back until their groups are in the array.
 */
#include "bandscore/running_groups.h"

#include <pthread.h>
#include <signal.h>
#include <time.h>

#include <atomic>
#include <initializer_list>

namespace bandscore {

namespace {

static_assert(std::atomic<pid_t>::is_always_lock_free, "the signal handler reads these");

constexpr pid_t kFree = -1;

// Static storage starts as zero; 0 is no group either.
std::atomic<pid_t> groups[kMostRunningGroups];

// Children being started, between their spawn and the adding of their group.
std::atomic<int> childrenStarting{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads it");

}  // namespace

bool addRunningGroup(pid_t group) {
  for (std::atomic<pid_t>& place : groups) {
    pid_t seen = place.load();
    if (seen > 0) continue;
    if (place.compare_exchange_strong(seen, group)) return true;
  }
  return false;
}

void removeRunningGroup(pid_t group) {
  for (std::atomic<pid_t>& place : groups) {
    // Set anew for each place, because a failed exchange overwrites it with the value found there.
    pid_t expected = group;
    if (place.compare_exchange_strong(expected, kFree)) return;
  }
}

void killRunningGroups() {
  constexpr int kLongestWaitMs = 1000;
  const timespec step{0, 1000000};
  for (int waited = 0; childrenStarting.load() > 0 && waited < kLongestWaitMs; ++waited) {
    nanosleep(&step, nullptr);
  }
  for (const std::atomic<pid_t>& place : groups) {
    const pid_t group = place.load();
    // A negative id signals the whole group. The check matters: 0 would signal bandscore's own
    // group, and kFree negated would name process 1.
    if (group > 0) kill(-group, SIGKILL);
  }
}

std::size_t runningGroupCount() {
  std::size_t count = 0;
  for (const std::atomic<pid_t>& place : groups) count += place.load() > 0 ? 1u : 0u;
  return count;
}

StartingGuard::StartingGuard() {
  sigset_t ending;
  sigemptyset(&ending);
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, signalNumber);
  // Fails only for a bad argument; these are good.
  pthread_sigmask(SIG_BLOCK, &ending, &saved_);
  // Counted only after the signals are blocked, and uncounted before they are unblocked: a handler
  // running on this thread in between would wait for a count that only this thread can lower.
  ++childrenStarting;
}

StartingGuard::~StartingGuard() {
  --childrenStarting;
  pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
}

}  // namespace bandscore
