/*
 * Waits on standard input and output with poll, so that signals and a periodic tick are served
 * while the run would otherwise block. Handlers only set flags and write a byte to a pipe that
 * each poll also watches. After the first signal input reads as ended, while output may still be
 * written until the drain time is over. The flags and the pipe belong to the process, not to one
 * object, and install has to run before the first wait.
 */
#include "adaptband/monitor/input_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

#include "stream/signal_end.h"

namespace adaptband {
namespace {

volatile sig_atomic_t caughtSignal = 0;
volatile sig_atomic_t drainOver = 0;
int wakeRead = -1;
int wakeWrite = -1;

void wake() {
  const char byte = 1;
  (void)!::write(wakeWrite, &byte, 1);  // a full pipe already wakes the poll
}

void onAlarm(int /*signalNumber*/) {
  // A handler can run between a failed call and the look at its errno, so errno is put back.
  const int saved = errno;
  drainOver = 1;
  wake();
  errno = saved;
}

// The first signal starts the drain time: an alarm at its end interrupts
// whatever waits then, a write blocked in the system too.
void startDrain() {
  struct sigaction action {};
  action.sa_handler = onAlarm;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART
  (void)sigaction(SIGALRM, &action, nullptr);
  (void)alarm(kDrainSeconds);
}

void onSignal(int signalNumber) {
  const int saved = errno;
  // Later signals neither replace the first nor start the drain time anew.
  if (caughtSignal == 0) {
    caughtSignal = signalNumber;
    startDrain();
  }
  wake();
  errno = saved;
}

bool ignored(int signalNumber) {
  struct sigaction current {};
  return sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

int makeWakePipe() {
  int fds[2];
  // Without O_NONBLOCK a full pipe would block the handler, and emptying the pipe would hang on
  // its last read.
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return errno;
  wakeRead = fds[0];
  wakeWrite = fds[1];
  return 0;
}

void drainWakePipe() {
  char bytes[64];
  while (::read(wakeRead, bytes, sizeof bytes) > 0) {
  }
}

}  // namespace

int InputWatch::install() {
  if (wakeRead < 0) {
    const int error = makeWakePipe();
    if (error != 0) return error;
  }
  for (int signalNumber : {SIGINT, SIGHUP, SIGTERM, SIGPIPE}) {
    // A signal ignored from the start, as under nohup, stays ignored.
    if ((signalNumber == SIGINT || signalNumber == SIGHUP) && ignored(signalNumber)) continue;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocked poll or write returns at once
    if (sigaction(signalNumber, &action, nullptr) != 0) return errno;
  }
  return 0;
}

stream::ByteSource InputWatch::source() { return stream::ByteSource{read, wait, this}; }

OutputSink InputWatch::sink() { return OutputSink{write, waitForRoom, this}; }

void InputWatch::every(double seconds, void (*tick)(void*), void* context) {
  period_ = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  due_ = Clock::now() + period_;
  tick_ = tick;
  context_ = context;
}

bool InputWatch::stopped() const { return caughtSignal != 0; }

void InputWatch::stopBy(int signalNumber) {
  // A signal caught earlier stays the one the run ends by.
  if (caughtSignal == 0) caughtSignal = signalNumber;
}

void InputWatch::endBySignal() const { stream::endBySignal(caughtSignal); }

// Calls the tick when it is due, and sets timeout (ms) to the time left.
void InputWatch::tickIfDue(int& timeout) {
  timeout = -1;
  if (tick_ == nullptr) return;
  if (Clock::now() >= due_) {
    tick_(context_);
    // Counted from the end of the tick, so periods missed during a long wait are not made up in a
    // burst.
    due_ = Clock::now() + period_;
  }
  // Rounded up to whole milliseconds, so that the poll does not wake early.
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due_ - Clock::now()) +
                    std::chrono::milliseconds(1);
  // The cap keeps the value within an int; with 2000 s left the poll wakes after 1000 s, finds
  // nothing due and waits again.
  timeout = left.count() > 1000000 ? 1000000
            : left.count() < 0     ? 0
                                   : static_cast<int>(left.count());
}

int InputWatch::waitUntilReady(int fd, short events, bool ticking) {
  const bool output = events == POLLOUT;
  for (;;) {
    // Output waits on after a stop, up to the drain time; input gives up at once.
    if (output && drainOver != 0) return ECANCELED;
    if (!output && stopped()) return 0;
    int timeout = -1;
    if (ticking && !stopped()) tickIfDue(timeout);
    // A signal that lands after the checks above but before the poll has left its byte in the
    // pipe, so the poll returns at once.
    pollfd fds[2] = {{fd, events, 0}, {wakeRead, POLLIN, 0}};
    const int ready = ::poll(fds, 2, timeout);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (fds[1].revents != 0) drainWakePipe();
    // A timeout or a wake alone: the next round looks at the flags and the tick again.
    if (fds[0].revents == 0) continue;
    // The reader of the output has gone, which ends the run as SIGPIPE would.
    if (output && (fds[0].revents & (POLLERR | POLLHUP)) != 0) {
      stopBy(SIGPIPE);
      return EPIPE;
    }
    return 0;
  }
}

int InputWatch::waitForInput() { return waitUntilReady(STDIN_FILENO, POLLIN, true); }

ssize_t InputWatch::read(void* context, char* buffer, std::size_t capacity) {
  auto* watch = static_cast<InputWatch*>(context);
  const int error = watch->waitForInput();
  if (error != 0) {
    errno = error;
    return -1;
  }
  // A stop looks like the end of the input to the caller; cutShort_ tells the two apart.
  if (watch->stopped()) {
    watch->cutShort_ = true;
    return 0;
  }
  return ::read(STDIN_FILENO, buffer, capacity);
}

int InputWatch::wait(void* context) { return static_cast<InputWatch*>(context)->waitForInput(); }

ssize_t InputWatch::write(void* context, const char* data, std::size_t size) {
  (void)context;
  if (drainOver != 0) {
    errno = ECANCELED;
    return -1;
  }
  return ::write(STDOUT_FILENO, data, size);
}

int InputWatch::waitForRoom(void* context, bool holding) {
  // No tick runs while answers are held.
  return static_cast<InputWatch*>(context)->waitUntilReady(STDOUT_FILENO, POLLOUT, !holding);
}

}  // namespace adaptband
