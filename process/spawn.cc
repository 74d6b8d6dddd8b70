#include "process/spawn.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "process/live_children.h"
#include "process/open_file_limit.h"
#include "process/reap.h"

#if __has_include(<linux/close_range.h>)
#include <linux/close_range.h>
#endif

extern char** environ;

namespace process {
namespace {

constexpr int kStreams = 3;  // standard input, output and error

// Everything the child needs between fork and exec, made before the fork:
// the child may call only async-signal-safe functions, and allocates
// nothing.
struct Plan {
  std::string path;
  std::vector<char*> argv;
  std::vector<char*> envp;
  bool ownGroup = false;
  int source[kStreams] = {-1, -1, -1};  // put at 0, 1, 2; -1 leaves it
  bool closed[kStreams] = {false, false, false};
  std::vector<int> ignored;
  sigset_t blocked{};
  int highestFd = 1024;         // for marking descriptors one by one, where it must
  std::optional<rlimit> files;  // the open-descriptor limit to give the child back
};

// In the child: tells the parent why exec did not happen, and ends.
[[noreturn]] void failInChild(int report) {
  const int error = errno;
  ssize_t written = -1;
  do {
    written = write(report, &error, sizeof error);  // 4 bytes into a pipe: whole or not at all
  } while (written < 0 && errno == EINTR);
  _exit(127);
}

// In the child: makes every descriptor above the standard streams
// close-on-exec, whoever opened it, so that the program gets only those.
void markAboveStreams(int highestFd) {
#if defined(SYS_close_range) && defined(CLOSE_RANGE_CLOEXEC)
  if (syscall(SYS_close_range, kStreams, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
#endif
  // Before Linux 5.11: one by one; EBADF for the many that are not open.
  for (int fd = kStreams; fd <= highestFd; ++fd) (void)fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// In the child, every signal still blocked: sets up and runs the program.
[[noreturn]] void becomeChild(const Plan& plan, int report) {
  if (plan.ownGroup && setpgid(0, 0) != 0) failInChild(report);
  // Only a source that is itself a standard stream can be overwritten by
  // placing another: such a one is first copied to a free descriptor above
  // 2 (the copy closes at exec). The others are placed as they are, so that
  // a start takes no descriptor beyond those the parent made for it: under
  // a low limit, the copies would be what runs out.
  int moved[kStreams] = {-1, -1, -1};
  for (int i = 0; i < kStreams; ++i) {
    moved[i] = plan.source[i];
    if (moved[i] < 0 || moved[i] >= kStreams || moved[i] == i) continue;
    moved[i] = fcntl(plan.source[i], F_DUPFD_CLOEXEC, kStreams);
    if (moved[i] < 0) failInChild(report);
  }
  for (int i = 0; i < kStreams; ++i) {
    if (moved[i] == i) {
      if (fcntl(i, F_SETFD, 0) != 0) failInChild(report);  // kept at exec
    } else if (moved[i] >= 0) {
      if (dup2(moved[i], i) < 0) failInChild(report);  // the copy at i is not close-on-exec
    } else if (plan.closed[i]) {
      (void)close(i);  // EBADF: it was closed already
    }
  }
  markAboveStreams(plan.highestFd);
  // Lowering a soft limit to where it was cannot fail but for a bad value.
  if (plan.files.has_value()) (void)setrlimit(RLIMIT_NOFILE, &*plan.files);
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = SIG_DFL;
  for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
    if (signalNumber == SIGKILL || signalNumber == SIGSTOP) continue;
    // EINVAL for the few the C library keeps for itself: nothing to reset.
    (void)sigaction(signalNumber, &action, nullptr);
  }
  action.sa_handler = SIG_IGN;
  for (int signalNumber : plan.ignored) {
    if (sigaction(signalNumber, &action, nullptr) != 0) failInChild(report);
  }
  if (sigprocmask(SIG_SETMASK, &plan.blocked, nullptr) != 0) failInChild(report);
  execve(plan.path.c_str(), plan.argv.data(), plan.envp.data());
  failInChild(report);
}

bool executableFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Our end and the child's end of the pipe, or the child's descriptor, for
// one standard stream. 0, or an errno value.
int openStream(const Stdio& stdio, int stream, Fd& ours, Fd& childEnd, Plan& plan) {
  switch (stdio.kind) {
    case Stdio::Kind::inherit:
      return 0;
    case Stdio::Kind::pipe: {
      Pipe ends;
      if (const int error = makePipe(ends); error != 0) return error;
      ours = std::move(stream == STDIN_FILENO ? ends.writeEnd : ends.readEnd);
      childEnd = std::move(stream == STDIN_FILENO ? ends.readEnd : ends.writeEnd);
      plan.source[stream] = childEnd.get();
      return 0;
    }
    case Stdio::Kind::null:
      childEnd.reset(open("/dev/null", O_RDWR | O_CLOEXEC));
      if (!childEnd.valid()) return errno;
      plan.source[stream] = childEnd.get();
      return 0;
    case Stdio::Kind::descriptor:
      if (stdio.fd < 0) return EBADF;
      plan.source[stream] = stdio.fd;
      return 0;
    case Stdio::Kind::closed:
      plan.closed[stream] = true;
      return 0;
  }
  return EINVAL;
}

// The argument vector and environment as the exec call takes them; they
// point into command, which outlives the fork.
void fillVectors(const Command& command, Plan& plan) {
  for (const std::string& word : command.argv) plan.argv.push_back(const_cast<char*>(word.c_str()));
  plan.argv.push_back(nullptr);
  if (command.environment.has_value()) {
    for (const std::string& setting : *command.environment) {
      plan.envp.push_back(const_cast<char*>(setting.c_str()));
    }
  } else {
    for (char** setting = environ; *setting != nullptr; ++setting) plan.envp.push_back(*setting);
  }
  plan.envp.push_back(nullptr);
}

// The errno value the child reported, or 0 once exec closed the pipe.
int readReport(Fd& report) {
  int error = 0;
  ssize_t count = -1;
  do {
    count = read(report.get(), &error, sizeof error);
  } while (count < 0 && errno == EINTR);
  if (count < 0) return errno;
  return count == static_cast<ssize_t>(sizeof error) ? error : 0;
}

// A descriptor that becomes readable when pid ends; -1 where the system has
// none (before Linux 5.3).
int openExitWatch(pid_t pid) {
#ifdef SYS_pidfd_open
  const long fd = syscall(SYS_pidfd_open, pid, 0);
  return fd >= 0 && fd <= 0x7fffffffL ? static_cast<int>(fd) : -1;
#else
  (void)pid;
  return -1;
#endif
}

// Forks with every signal blocked, so that no handler of ours runs in the
// child, and enters the child in the live table before any signal can
// arrive; a handler on another thread waits for that (StartingChild). The
// child's id, or -1 with error set.
pid_t forkChild(const Plan& plan, int report, int& error) {
  const StartingChild starting;
  error = starting.error();
  if (error != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) becomeChild(plan, report);
  if (pid < 0) {
    error = errno;
  } else {
    // The child sets its group too; whichever runs first wins. EACCES: it
    // has already run its program, so it has its group.
    if (plan.ownGroup && setpgid(pid, pid) != 0 && errno != EACCES) error = errno;
    if (error == 0 && !addLiveChild(pid)) error = EAGAIN;
  }
  return pid;
}

}  // namespace

std::string searchIn(const std::string& path, const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  if (name.empty()) return "";
  std::size_t start = 0;
  for (;;) {
    const std::size_t colon = path.find(':', start);
    std::string folder = path.substr(start, colon == std::string::npos ? colon : colon - start);
    if (folder.empty()) folder = ".";  // an empty entry is the working folder
    const std::string candidate = folder + "/" + name;
    if (executableFile(candidate)) return candidate;
    if (colon == std::string::npos) return "";
    start = colon + 1;
  }
}

Spawned spawn(const Command& command) {
  Spawned result;
  if (command.argv.empty()) {
    result.error = EINVAL;
    return result;
  }
  Plan plan;
  if (!command.program.empty()) {
    plan.path = command.program;
  } else if (command.searchPath) {
    const char* path = std::getenv("PATH");
    plan.path = searchIn(path != nullptr ? path : "/usr/bin:/bin", command.argv[0]);
    if (plan.path.empty()) {
      result.error = ENOENT;
      return result;
    }
  } else {
    plan.path = command.argv[0];
  }
  fillVectors(command, plan);
  plan.ownGroup = command.ownGroup;
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY &&
      files.rlim_cur > 0) {
    plan.highestFd = static_cast<int>(std::min<rlim_t>(files.rlim_cur, 65536) - 1);
  }
  plan.files = limitForChildren();
  plan.ignored = command.ignoredSignals;
  sigemptyset(&plan.blocked);
  for (int signalNumber : command.blockedSignals) {
    if (sigaddset(&plan.blocked, signalNumber) != 0) {
      result.error = errno;
      return result;
    }
  }
  Fd childEnds[kStreams];
  Fd* ours[kStreams] = {&result.in, &result.out, &result.err};
  const Stdio* streams[kStreams] = {&command.in, &command.out, &command.err};
  for (int i = 0; i < kStreams; ++i) {
    result.error = openStream(*streams[i], i, *ours[i], childEnds[i], plan);
    if (result.error != 0) return result;
  }
  Pipe report;
  result.error = makePipe(report);
  if (result.error != 0) return result;

  const pid_t pid = forkChild(plan, report.writeEnd.get(), result.error);
  if (pid < 0) return result;
  report.writeEnd.reset();
  for (Fd& end : childEnds) end.reset();
  if (result.error == 0) result.error = readReport(report.readEnd);
  if (result.error != 0) {
    // Not started, or started where it cannot be watched: nothing stays.
    (void)kill(pid, SIGKILL);
    (void)reap(pid);
    result.in.reset();
    result.out.reset();
    result.err.reset();
    return result;
  }
  result.pid = pid;
  result.exitWatch.reset(openExitWatch(pid));
  return result;
}

}  // namespace process
