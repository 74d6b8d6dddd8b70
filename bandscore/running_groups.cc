#include "bandscore/running_groups.h"

#include <signal.h>

#include <atomic>

namespace bandscore {

namespace {

static_assert(std::atomic<pid_t>::is_always_lock_free, "the signal handler reads these");

constexpr pid_t kFree = -1;

// Static storage starts as zero; 0 is no group either.
std::atomic<pid_t> groups[kMostRunningGroups];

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
    pid_t expected = group;
    if (place.compare_exchange_strong(expected, kFree)) return;
  }
}

void killRunningGroups() {
  for (const std::atomic<pid_t>& place : groups) {
    const pid_t group = place.load();
    if (group > 0) kill(-group, SIGKILL);
  }
}

std::size_t runningGroupCount() {
  std::size_t count = 0;
  for (const std::atomic<pid_t>& place : groups) count += place.load() > 0 ? 1u : 0u;
  return count;
}

}  // namespace bandscore
