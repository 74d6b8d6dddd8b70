#include "process/orphans.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

#include "process/live_children.h"

#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace process {
namespace {

std::atomic<bool> adopting{false};
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler reads it");

// Children taken in one round; the rest wait for the next.
constexpr std::size_t kRound = 64;
// Rounds before endOrphans gives up on a tree that keeps growing.
constexpr int kMostRounds = 4096;

// The decimal number that name spells, or -1.
pid_t pidNamed(const char* name) {
  if (*name == '\0') return -1;
  std::int64_t value = 0;
  for (const char* digit = name; *digit != '\0'; ++digit) {
    if (*digit < '0' || *digit > '9' || value > 0x7fffffff / 10) return -1;
    value = value * 10 + (*digit - '0');
  }
  return value > 0 && value <= 0x7fffffff ? static_cast<pid_t>(value) : -1;
}

// Writes "/proc/PID/stat" into path, without allocating.
void statPath(pid_t pid, char (&path)[32]) {
  char digits[12];
  int count = 0;
  for (pid_t rest = pid; rest > 0 && count < 12; rest /= 10) {
    digits[count++] = static_cast<char>('0' + rest % 10);
  }
  int at = 0;
  for (const char* head = "/proc/"; *head != '\0'; ++head) path[at++] = *head;
  while (count > 0) path[at++] = digits[--count];
  for (const char* tail = "/stat"; *tail != '\0'; ++tail) path[at++] = *tail;
  path[at] = '\0';
}

// The parent of process pid, read from /proc/PID/stat with plain system
// calls (nothing allocated); -1 when it is gone or unreadable.
pid_t parentOf(pid_t pid) {
  char path[32];
  statPath(pid, path);
  int fd = -1;
  do {
    fd = open(path, O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  char text[512];
  ssize_t got = -1;
  do {
    got = read(fd, text, sizeof text);
  } while (got < 0 && errno == EINTR);
  (void)close(fd);
  if (got <= 0) return -1;
  // "pid (name) state ppid ...": the name may hold blanks and parentheses,
  // so the fields are counted from the last ')'.
  const char* end = text + got;
  const char* at = end;
  while (at > text && at[-1] != ')') --at;
  if (at == text) return -1;
  while (at < end && *at == ' ') ++at;
  while (at < end && *at != ' ') ++at;  // the state
  while (at < end && *at == ' ') ++at;
  std::int64_t parent = -1;
  for (; at < end && *at >= '0' && *at <= '9' && parent <= 0x7fffffff; ++at) {
    parent = (parent < 0 ? 0 : parent * 10) + (*at - '0');
  }
  return parent <= 0x7fffffff ? static_cast<pid_t>(parent) : -1;
}

bool isAmong(pid_t pid, const pid_t* pids, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (pids[i] == pid) return true;
  }
  return false;
}

// Fills found with up to kRound children of self that are neither in the
// live table nor among the first skipped of skip; their count.
std::size_t findOrphans(pid_t self, pid_t (&found)[kRound], const pid_t* skip,
                        std::size_t skipped) {
  int folder = -1;
  do {
    folder = open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (folder < 0 && errno == EINTR);
  if (folder < 0) return 0;
  std::size_t count = 0;
  alignas(8) char entries[4096];
  for (;;) {
    const long got = syscall(SYS_getdents64, folder, entries, sizeof entries);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    for (long at = 0; at < got;) {
      // struct linux_dirent64: inode (8), offset (8), record length (2),
      // type (1), then the name with its terminating zero.
      unsigned short length = 0;
      __builtin_memcpy(&length, entries + at + 16, sizeof length);
      const pid_t pid = pidNamed(entries + at + 19);
      at += length;
      if (length == 0) break;
      if (pid <= 0 || pid == self || isLiveChild(pid) || isAmong(pid, skip, skipped) ||
          parentOf(pid) != self) {
        continue;
      }
      found[count++] = pid;
      if (count == kRound) {
        (void)close(folder);
        return count;
      }
    }
  }
  (void)close(folder);
  return count;
}

}  // namespace

int adoptOrphans() {
#if defined(__linux__) && defined(PR_SET_CHILD_SUBREAPER)
  if (prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0) return errno;
  adopting = true;
  return 0;
#else
  return ENOSYS;
#endif
}

bool adoptsOrphans() { return adopting.load(); }

std::size_t endOrphans() {
  if (!adopting.load()) return 0;
  const int savedErrno = errno;
  const pid_t self = getpid();
  std::size_t reaped = 0;
  // Children that refuse SIGKILL (another user's): not waited for.
  pid_t unkillable[kRound];
  std::size_t unkillableCount = 0;
  for (int round = 0; round < kMostRounds; ++round) {
    pid_t found[kRound];
    const std::size_t count = findOrphans(self, found, unkillable, unkillableCount);
    if (count == 0) break;
    for (std::size_t i = 0; i < count; ++i) {
      // Our child, not yet reaped: its id (and the group it may lead) is
      // not reused meanwhile. ESRCH: no such group.
      (void)kill(-found[i], SIGKILL);
      if (kill(found[i], SIGKILL) != 0 && errno == EPERM) {
        if (unkillableCount < kRound) unkillable[unkillableCount++] = found[i];
        found[i] = 0;
      }
    }
    // Once reaped, what each started is re-parented to us: the next round.
    for (std::size_t i = 0; i < count; ++i) {
      if (found[i] == 0) continue;
      pid_t done = -1;
      do {
        done = waitpid(found[i], nullptr, 0);
      } while (done < 0 && errno == EINTR);
      if (done == found[i]) ++reaped;
    }
  }
  errno = savedErrno;
  return reaped;
}

}  // namespace process
