#include "adaptband/monitor/input_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

namespace adaptband {
namespace {

volatile sig_atomic_t caughtSignal = 0;
int wakeRead = -1;
int wakeWrite = -1;

void onSignal(int signalNumber) {
  const int saved = errno;
  if (caughtSignal == 0) caughtSignal = signalNumber;
  const char byte = 1;
  (void)!::write(wakeWrite, &byte, 1);  // a full pipe already wakes the poll
  errno = saved;
}

bool ignored(int signalNumber) {
  struct sigaction current {};
  return sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

int makeWakePipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return errno;
  wakeRead = fds[0];
  wakeWrite = fds[1];
  return 0;
}

}  // namespace

int InputWatch::install() {
  if (wakeRead < 0) {
    const int error = makeWakePipe();
    if (error != 0) return error;
  }
  for (int signalNumber : {SIGINT, SIGHUP, SIGTERM}) {
    if (signalNumber != SIGTERM && ignored(signalNumber)) continue;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocked poll returns at once
    if (sigaction(signalNumber, &action, nullptr) != 0) return errno;
  }
  return 0;
}

stream::ByteSource InputWatch::source() { return stream::ByteSource{read, wait, this}; }

void InputWatch::every(double seconds, void (*tick)(void*), void* context) {
  period_ = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  due_ = Clock::now() + period_;
  tick_ = tick;
  context_ = context;
}

bool InputWatch::stopped() const { return caughtSignal != 0; }

void InputWatch::endBySignal() const {
  const int signalNumber = caughtSignal;
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  (void)sigaction(signalNumber, &action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signalNumber);
  (void)sigprocmask(SIG_UNBLOCK, &only, nullptr);
  (void)raise(signalNumber);
}

int InputWatch::waitForInput() {
  for (;;) {
    if (stopped()) return 0;
    int timeout = -1;
    if (tick_ != nullptr) {
      const Clock::time_point now = Clock::now();
      if (now >= due_) {
        tick_(context_);
        due_ = Clock::now() + period_;
        continue;
      }
      // Rounded up to whole milliseconds, so that the poll does not wake early.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due_ - now) +
                        std::chrono::milliseconds(1);
      timeout = left.count() > 1000000 ? 1000000 : static_cast<int>(left.count());
    }
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wakeRead, POLLIN, 0}};
    const int ready = ::poll(fds, 2, timeout);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (ready > 0 && fds[0].revents != 0) return 0;
  }
}

ssize_t InputWatch::read(void* context, char* buffer, std::size_t capacity) {
  auto* watch = static_cast<InputWatch*>(context);
  const int error = watch->waitForInput();
  if (error != 0) {
    errno = error;
    return -1;
  }
  if (watch->stopped()) return 0;
  return ::read(STDIN_FILENO, buffer, capacity);
}

int InputWatch::wait(void* context) { return static_cast<InputWatch*>(context)->waitForInput(); }

}  // namespace adaptband
