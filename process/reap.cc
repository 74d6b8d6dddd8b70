#include "process/reap.h"

#include <errno.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>

#include "process/live_children.h"

namespace process {
namespace {

// How often a wait without an exit watch looks again.
constexpr auto kStep = std::chrono::milliseconds(2);

Ending endingFrom(int status, const rusage& usage) {
  Ending ending;
  ending.usage = usage;
  if (WIFEXITED(status)) {
    ending.kind = Ending::Kind::exited;
    ending.code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    ending.kind = Ending::Kind::signaled;
    ending.code = WTERMSIG(status);
  }
  return ending;
}

}  // namespace

bool hasEnded(pid_t pid) {
  for (;;) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0) {
      return info.si_pid == pid;  // 0 while it runs
    }
    if (errno != EINTR) return true;  // ECHILD: nothing to wait for
  }
}

Ending reap(pid_t pid) {
  removeLiveChild(pid);
  int status = 0;
  rusage usage{};
  for (;;) {
    const pid_t reaped = wait4(pid, &status, 0, &usage);
    if (reaped == pid) return endingFrom(status, usage);
    if (reaped < 0 && errno != EINTR) {
      Ending failed;
      failed.code = errno;
      return failed;
    }
  }
}

bool awaitEnd(pid_t pid, int exitWatch, Deadline deadline) {
  while (!hasEnded(pid)) {
    if (Clock::now() >= deadline) return false;
    if (exitWatch >= 0) {
      pollfd entry{exitWatch, POLLIN, 0};
      if (stream::pollUntil(&entry, 1, deadline) < 0) return hasEnded(pid);
    } else {
      const Deadline step = std::min(deadline, Clock::now() + kStep);
      if (stream::pollUntil(nullptr, 0, step) < 0) return hasEnded(pid);
    }
  }
  return true;
}

void killGroup(pid_t pid) {
  // ESRCH means no such group, or nobody left in it: nothing to do.
  (void)kill(-pid, SIGKILL);
  (void)kill(pid, SIGKILL);
}

}  // namespace process
