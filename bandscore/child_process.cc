#include "bandscore/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace bandscore {

namespace {

constexpr std::size_t kReadChunk = 512;

// The process group of the child that runs now, for the signal handler that
// stops it when bandscore itself is ended; -1 when none runs.
std::atomic<pid_t> runningGroup{-1};

void stopRunningGroup(int signalNumber) {
  const pid_t group = runningGroup.load();
  if (group > 0) kill(-group, SIGKILL);
  // Back to the default action; the signal stays blocked until the handler
  // returns, and then ends bandscore as it would have.
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

void closeFd(int& fd) {
  if (fd >= 0) close(fd);  // close is not retried on EINTR: the fd is gone
  fd = -1;
}

bool setNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Milliseconds until the deadline, rounded up, at least 0.
int millisecondsUntil(Deadline deadline) {
  const auto left = deadline - Clock::now();
  if (left <= Clock::duration::zero()) return 0;
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return ms > 1000000 ? 1000000 : static_cast<int>(ms);
}

// Waits until fd is ready for events or the deadline passes: 1 ready (or
// hung up / in error: the next read or write tells), 0 timed out, -1 failed.
int waitFor(int fd, short events, Deadline deadline) {
  for (;;) {
    pollfd entry{fd, events, 0};
    const int ready = poll(&entry, 1, millisecondsUntil(deadline));
    if (ready > 0) return 1;
    if (ready == 0) {
      if (Clock::now() >= deadline) return 0;
      continue;  // poll woke early by rounding
    }
    if (errno != EINTR) return -1;
  }
}

// Starts path with input on standard input and output on standard output;
// 0 or an errno value. The child starts with every signal at its default
// action and none blocked, whatever bandscore ignores (a broken pipe above
// all), in a process group of its own.
int spawn(const std::string& path, char* const argv[], int input, int output, pid_t& pid) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  int error = posix_spawn_file_actions_init(&actions);
  if (error != 0) return error;
  error = posix_spawnattr_init(&attributes);
  if (error != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return error;
  }
  sigset_t all;
  sigset_t none;
  sigfillset(&all);
  sigemptyset(&none);
  const short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP;
  error = posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
  if (error == 0) error = posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
  if (error == 0) {
    error = posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  if (error == 0) error = posix_spawnattr_setsigdefault(&attributes, &all);
  if (error == 0) error = posix_spawnattr_setsigmask(&attributes, &none);
  if (error == 0) error = posix_spawnattr_setpgroup(&attributes, 0);
  if (error == 0) error = posix_spawnattr_setflags(&attributes, flags);
  if (error == 0) error = posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return error;
}

ExitStatus statusFrom(int waitStatus) {
  if (WIFEXITED(waitStatus)) return {ExitStatus::Kind::exited, WEXITSTATUS(waitStatus)};
  if (WIFSIGNALED(waitStatus)) return {ExitStatus::Kind::signaled, WTERMSIG(waitStatus)};
  return {};
}

}  // namespace

std::string describeExit(const ExitStatus& status) {
  switch (status.kind) {
    case ExitStatus::Kind::exited:
      return "exit status " + std::to_string(status.code);
    case ExitStatus::Kind::signaled: {
      const char* abbrev = sigabbrev_np(status.code);
      if (abbrev == nullptr) return "signal " + std::to_string(status.code);
      return std::string("signal SIG") + abbrev;
    }
    case ExitStatus::Kind::killedByUs:
      return "killed by bandscore";
    case ExitStatus::Kind::unknown:
      break;
  }
  return "unknown end";
}

bool ignoreBrokenPipes() {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  return sigaction(SIGPIPE, &action, nullptr) == 0;
}

bool stopChildrenWhenEnded() {
  struct sigaction action {};
  action.sa_handler = stopRunningGroup;
  sigemptyset(&action.sa_mask);
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction previous {};
    if (sigaction(signalNumber, nullptr, &previous) != 0) return false;
    if (previous.sa_handler == SIG_IGN) continue;  // stays ignored, as it was
    if (sigaction(signalNumber, &action, nullptr) != 0) return false;
  }
  return true;
}

ChildProcess::~ChildProcess() {
  if (running()) stop();
  closeInput();
  closeOutput();
}

int ChildProcess::start(const std::string& path) { return start(std::vector<std::string>{path}); }

int ChildProcess::start(const std::vector<std::string>& argv) {
  if (argv.empty()) return EINVAL;
  int toChild[2];
  int fromChild[2];
  if (pipe2(toChild, O_CLOEXEC) != 0) return errno;
  if (pipe2(fromChild, O_CLOEXEC) != 0) {
    const int error = errno;
    close(toChild[0]);
    close(toChild[1]);
    return error;
  }

  std::vector<char*> words;
  words.reserve(argv.size() + 1);
  for (const std::string& word : argv) words.push_back(const_cast<char*>(word.c_str()));
  words.push_back(nullptr);
  pid_t pid = -1;
  const int error = spawn(argv.front(), words.data(), toChild[0], fromChild[1], pid);
  close(toChild[0]);
  close(fromChild[1]);
  if (error != 0) {
    close(toChild[1]);
    close(fromChild[0]);
    return error;
  }
  pid_ = pid;
  runningGroup.store(pid);
  input_ = toChild[1];
  output_ = fromChild[0];
  buffer_.clear();
  if (!setNonBlocking(input_) || !setNonBlocking(output_)) {
    const int fcntlError = errno;
    stop();
    return fcntlError;
  }
  return 0;
}

IoResult ChildProcess::writeAll(std::string_view bytes, Deadline deadline) {
  if (input_ < 0) return {IoResult::Kind::closed, EPIPE};
  while (!bytes.empty()) {
    const ssize_t written = write(input_, bytes.data(), bytes.size());
    if (written >= 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (errno == EINTR) continue;
    if (errno == EPIPE) return {IoResult::Kind::closed, EPIPE};
    if (errno != EAGAIN && errno != EWOULDBLOCK) return {IoResult::Kind::failed, errno};
    const int ready = waitFor(input_, POLLOUT, deadline);
    if (ready == 0) return {IoResult::Kind::timedOut, 0};
    if (ready < 0) return {IoResult::Kind::failed, errno};
  }
  return {};
}

LineResult ChildProcess::readLine(Deadline deadline) {
  LineResult result;
  for (;;) {
    const std::size_t feed = buffer_.find('\n');
    if (feed != std::string::npos && feed <= kLongestAnswerLine) {
      result.line = buffer_.substr(0, feed);
      buffer_.erase(0, feed + 1);
      return result;
    }
    if (buffer_.size() > kLongestAnswerLine) {
      result.kind = LineResult::Kind::overlong;
      result.line = buffer_.substr(0, kLongestAnswerLine);
      return result;
    }
    if (output_ < 0) {
      result.kind = LineResult::Kind::endOfOutput;
      return result;
    }
    char chunk[kReadChunk];
    const ssize_t count = read(output_, chunk, sizeof chunk);
    if (count > 0) {
      buffer_.append(chunk, static_cast<std::size_t>(count));
      continue;
    }
    if (count == 0) {
      closeOutput();
      continue;  // a last line without its line feed is no answer
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      result.kind = LineResult::Kind::failed;
      result.error = errno;
      return result;
    }
    const int ready = waitFor(output_, POLLIN, deadline);
    if (ready == 0) {
      result.kind = LineResult::Kind::timedOut;
      return result;
    }
    if (ready < 0) {
      result.kind = LineResult::Kind::failed;
      result.error = errno;
      return result;
    }
  }
}

bool ChildProcess::hasMoreOutput() {
  if (!buffer_.empty()) return true;
  if (output_ < 0) return false;
  pollfd entry{output_, POLLIN, 0};
  int ready = 0;
  do {
    ready = poll(&entry, 1, 0);
  } while (ready < 0 && errno == EINTR);
  return ready > 0 && (entry.revents & POLLIN) != 0;
}

ExitStatus ChildProcess::finish(Deadline deadline) {
  closeInput();
  return reapUntil(deadline);
}

ExitStatus ChildProcess::stop() {
  if (!running()) return {};
  // The group first, then the child itself in case it left the group. A
  // failure means there was nothing left to kill (ESRCH): the reap below
  // collects the child either way.
  kill(-pid_, SIGKILL);
  kill(pid_, SIGKILL);
  int waitStatus = 0;
  pid_t reaped = -1;
  do {
    reaped = waitpid(pid_, &waitStatus, 0);
  } while (reaped < 0 && errno == EINTR);
  pid_ = -1;
  runningGroup.store(-1);
  closeInput();
  closeOutput();
  if (reaped < 0) return {};
  return statusFrom(waitStatus);
}

// Waits for the child to end, reading and dropping its output meanwhile so
// that a full pipe does not hold it up; kills it when the deadline passes.
ExitStatus ChildProcess::reapUntil(Deadline deadline) {
  constexpr auto kStep = std::chrono::milliseconds(2);
  while (running()) {
    int waitStatus = 0;
    const pid_t reaped = waitpid(pid_, &waitStatus, WNOHANG);
    if (reaped == pid_) {
      pid_ = -1;
      runningGroup.store(-1);
      closeInput();
      closeOutput();
      return statusFrom(waitStatus);
    }
    if (reaped < 0 && errno != EINTR) {
      pid_ = -1;
      runningGroup.store(-1);
      return {};
    }
    if (Clock::now() >= deadline) {
      stop();
      return {ExitStatus::Kind::killedByUs, SIGKILL};
    }
    const Deadline step = std::min(deadline, Clock::now() + kStep);
    if (output_ >= 0 && waitFor(output_, POLLIN, step) > 0) {
      char chunk[kReadChunk];
      const ssize_t count = read(output_, chunk, sizeof chunk);
      if (count == 0) closeOutput();
    } else if (output_ < 0) {
      poll(nullptr, 0, millisecondsUntil(step));
    }
  }
  return {};
}

void ChildProcess::closeInput() { closeFd(input_); }

void ChildProcess::closeOutput() { closeFd(output_); }

}  // namespace bandscore
