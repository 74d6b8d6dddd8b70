// InputWatch: standard input and output for a run that keeps a state. INT,
// HUP, TERM (INT and HUP unless ignored at start) and PIPE are caught
// instead of ending the process: the input then reads as ended, so that the
// loop answers the complete lines already read and stops, the state is
// saved, and the process ends by the signal after all. From the signal on,
// the output has kDrainSeconds to take those answers: then every wait for
// it, and a write blocked in the system (an alarm interrupts it), gives up.
// A timer calls a tick (the periodic save) while the input is waited for,
// and while the output is waited for with no answer held, also when no line
// comes.
#ifndef ADAPTBAND_MONITOR_INPUT_WATCH_H_
#define ADAPTBAND_MONITOR_INPUT_WATCH_H_

#include <chrono>

#include "adaptband/monitor/answer_output.h"
#include "stream/byte_source.h"

namespace adaptband {

// The seconds a blocked output is given, from a caught signal, to take the
// answers to the lines already read.
constexpr unsigned kDrainSeconds = 3;

class InputWatch {
 public:
  using Clock = std::chrono::steady_clock;

  // Sets the signal actions (after stream::startUp); 0, or an errno value.
  int install();

  // Standard input, watched: reads as ended once a signal was caught.
  stream::ByteSource source();

  // Standard output, watched: a wait for room gives up once the drain time
  // after a signal is over (ECANCELED), or tells a reader gone (EPIPE).
  OutputSink sink();

  // Calls tick(context) every seconds from now, between reads.
  void every(double seconds, void (*tick)(void*), void* context);

  // Whether a signal was caught (or the output's reader went away).
  bool stopped() const;

  // Whether the input read as ended because of the signal: a last line
  // without its line feed is then cut short and not taken.
  bool cutShort() const { return cutShort_; }

  // Stops as if signalNumber had been caught, unless a signal was already.
  void stopBy(int signalNumber);

  // Ends the process by the caught signal, its default action restored.
  void endBySignal() const;

 private:
  static ssize_t read(void* context, char* buffer, std::size_t capacity);
  static int wait(void* context);
  static ssize_t write(void* context, const char* data, std::size_t size);
  static int waitForRoom(void* context, bool holding);
  // Polls fd for events and the signals, calling the tick when it is due
  // and ticking is allowed, until fd is ready (0), or the wait ends: for
  // the input at a signal (0 too: stopped() tells), for the output at the
  // end of the drain time (ECANCELED) or with the reader gone (EPIPE); or
  // poll fails (an errno).
  int waitUntilReady(int fd, short events, bool ticking);
  int waitForInput();
  void tickIfDue(int& timeout);

  Clock::duration period_{};
  Clock::time_point due_{};
  void (*tick_)(void*) = nullptr;
  void* context_ = nullptr;
  bool cutShort_ = false;
};

}  // namespace adaptband

#endif  // ADAPTBAND_MONITOR_INPUT_WATCH_H_
