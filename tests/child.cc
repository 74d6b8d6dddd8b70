#include "tests/child.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace testing_child {
namespace {

void makePipe(int ends[2]) {
  if (pipe2(ends, O_CLOEXEC) != 0) std::abort();
}

// In the child: puts descriptor source at target, or closes target.
void place(int source, int target) {
  if (source == kClosed) {
    close(target);
  } else if (dup2(source, target) < 0) {
    _exit(126);
  }
}

[[noreturn]] void execChild(const Launch& launch, int in, int out, int err) {
  place(in, STDIN_FILENO);
  place(out, STDOUT_FILENO);
  place(err, STDERR_FILENO);
  for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) signal(signalNumber, SIG_DFL);
  for (int signalNumber : launch.ignored) signal(signalNumber, SIG_IGN);
  sigset_t blocked;
  sigemptyset(&blocked);
  for (int signalNumber : launch.blocked) sigaddset(&blocked, signalNumber);
  sigprocmask(SIG_SETMASK, &blocked, nullptr);
  unsetenv("TZ");
  for (const std::string& setting : launch.environment) putenv(const_cast<char*>(setting.c_str()));
  std::vector<char*> argv = {const_cast<char*>(launch.program.c_str())};
  for (const std::string& word : launch.arguments) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  execv(launch.program.c_str(), argv.data());
  _exit(127);
}

}  // namespace

bool Finished::exitedWith(int code) const {
  return WIFEXITED(status) && WEXITSTATUS(status) == code;
}

bool Finished::killedBy(int signalNumber) const {
  return WIFSIGNALED(status) && WTERMSIG(status) == signalNumber;
}

std::string Finished::describe() const {
  std::string what = WIFEXITED(status)     ? "exit " + std::to_string(WEXITSTATUS(status))
                     : WIFSIGNALED(status) ? std::string("signal ") + strsignal(WTERMSIG(status))
                                           : "status " + std::to_string(status);
  return what + ", stdout \"" + out.substr(0, 200) + "\", stderr \"" + err.substr(0, 200) + "\"";
}

Child start(const Launch& launch) {
  int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
  if (launch.in == kPipe) makePipe(in);
  if (launch.out == kPipe) makePipe(out);
  if (launch.err == kPipe) makePipe(err);
  const pid_t pid = fork();
  if (pid < 0) std::abort();
  if (pid == 0) {
    execChild(launch, launch.in == kPipe ? in[0] : launch.in,
              launch.out == kPipe ? out[1] : launch.out, launch.err == kPipe ? err[1] : launch.err);
  }
  Child child;
  child.pid = pid;
  if (launch.in == kPipe) close(in[0]), child.in = in[1];
  if (launch.out == kPipe) close(out[1]), child.out = out[0];
  if (launch.err == kPipe) close(err[1]), child.err = err[0];
  return child;
}

bool writeText(int fd, const std::string& text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const ssize_t count = write(fd, text.data() + at, text.size() - at);
    if (count >= 0) {
      at += static_cast<std::size_t>(count);
    } else if (errno == EAGAIN) {
      pollfd ready{fd, POLLOUT, 0};
      poll(&ready, 1, 1000);
    } else if (errno != EINTR) {
      return false;
    }
  }
  return true;
}

std::string readLine(int fd, int timeout_ms) {
  std::string text;
  while (text.empty() || text.back() != '\n') {
    pollfd ready{fd, POLLIN, 0};
    const int count = poll(&ready, 1, timeout_ms);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    char c = 0;
    const ssize_t got = read(fd, &c, 1);  // a byte at a time: never past the line
    if (got <= 0) break;
    text += c;
  }
  return text;
}

int reap(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

Finished finish(Child& child, const std::string& input) {
  // Feed input and drain output together, so a large exchange cannot stall
  // on a full pipe in either direction.
  Finished finished;
  std::size_t sent = 0;
  void (*previous)(int) = signal(SIGPIPE, SIG_IGN);
  if (child.in >= 0) fcntl(child.in, F_SETFL, O_NONBLOCK);
  while (child.in >= 0 || child.out >= 0 || child.err >= 0) {
    pollfd fds[3] = {{child.in, POLLOUT, 0}, {child.out, POLLIN, 0}, {child.err, POLLIN, 0}};
    if (child.in >= 0 && sent == input.size()) {
      close(child.in);
      child.in = fds[0].fd = -1;
      continue;
    }
    if (poll(fds, 3, 10000) <= 0) break;
    if (fds[0].revents != 0) {
      const ssize_t count = write(child.in, input.data() + sent, input.size() - sent);
      if (count > 0)
        sent += static_cast<std::size_t>(count);
      else if (count < 0 && errno != EAGAIN && errno != EINTR)
        sent = input.size();
    }
    for (int i : {1, 2}) {
      if (fds[i].revents == 0) continue;
      int& fd = i == 1 ? child.out : child.err;
      std::string& text = i == 1 ? finished.out : finished.err;
      char buffer[65536];
      const ssize_t count = read(fd, buffer, sizeof buffer);
      if (count > 0) {
        text.append(buffer, static_cast<std::size_t>(count));
      } else if (count == 0 || (errno != EAGAIN && errno != EINTR)) {
        close(fd);
        fd = -1;
      }
    }
  }
  signal(SIGPIPE, previous);
  for (int* fd : {&child.in, &child.out, &child.err}) {
    if (*fd >= 0) close(*fd), *fd = -1;
  }
  finished.status = reap(child.pid);
  return finished;
}

Finished run(const Launch& launch, const std::string& input) {
  Child child = start(launch);
  return finish(child, input);
}

double childrenCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace testing_child
