#include "bench/child_run.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace bench {
namespace {

constexpr int kAnswerTimeoutMs = 10000;

double now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Starts command with in and out as its standard input and output.
pid_t spawn(const Command& command, int in, int out) {
  std::vector<char*> argv;
  for (const std::string& arg : command.argv) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) std::abort();
  if (pid > 0) return pid;
  if (dup2(in, STDIN_FILENO) < 0 || dup2(out, STDOUT_FILENO) < 0) _exit(126);
  execvp(argv[0], argv.data());
  _exit(127);
}

void finish(pid_t pid, double started, Measure& measure) {
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) std::abort();
  }
  measure.seconds = now() - started;
  measure.peakKiB = usage.ru_maxrss;
  measure.exitedCleanly = WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// Reads once; the count of bytes, 0 at the end, -1 on an error.
ssize_t readSome(int fd, char* buffer, std::size_t capacity) {
  for (;;) {
    const ssize_t count = read(fd, buffer, capacity);
    if (count >= 0 || errno != EINTR) return count;
  }
}

// Waits up to timeoutMs for fd to be readable.
bool readable(int fd, int timeoutMs) {
  pollfd ready{fd, POLLIN, 0};
  for (;;) {
    const int count = poll(&ready, 1, timeoutMs);
    if (count >= 0) return count > 0;
    if (errno != EINTR) return false;
  }
}

void makePipe(int ends[2]) {
  if (pipe2(ends, O_CLOEXEC) != 0) std::abort();
}

}  // namespace

Measure streamThrough(const Command& command, const std::string& inputPath) {
  const int input = open(inputPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (input < 0) std::abort();
  int output[2];
  makePipe(output);
  Measure measure;
  const double started = now();
  const pid_t pid = spawn(command, input, output[1]);
  close(input);
  close(output[1]);
  static char buffer[1 << 16];
  for (;;) {
    const ssize_t count = readSome(output[0], buffer, sizeof buffer);
    if (count <= 0) break;
    measure.answers += static_cast<std::size_t>(std::count(buffer, buffer + count, '\n'));
  }
  close(output[0]);
  finish(pid, started, measure);
  return measure;
}

Measure lockstep(const Command& command, const std::vector<std::string>& lines) {
  int input[2], output[2];
  makePipe(input);
  makePipe(output);
  Measure measure;
  const double started = now();
  const pid_t pid = spawn(command, input[0], output[1]);
  close(input[0]);
  close(output[1]);
  char buffer[256];
  for (const std::string& line : lines) {
    if (!writeAll(input[1], line.data(), line.size())) break;
    bool answered = false;
    while (!answered && readable(output[0], kAnswerTimeoutMs)) {
      const ssize_t count = readSome(output[0], buffer, sizeof buffer);
      if (count <= 0) break;
      answered = buffer[count - 1] == '\n';
    }
    if (!answered) break;
    ++measure.answers;
  }
  close(input[1]);
  if (measure.answers != lines.size()) kill(pid, SIGKILL);  // it stalled: a row marked incomplete
  while (readSome(output[0], buffer, sizeof buffer) > 0) {
  }
  close(output[0]);
  finish(pid, started, measure);
  return measure;
}

}  // namespace bench
