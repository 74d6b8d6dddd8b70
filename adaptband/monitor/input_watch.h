// InputWatch: standard input for a run that keeps a state. INT, HUP and
// TERM (INT and HUP unless ignored at start) are caught instead of ending
// the process: the input then reads as ended, so that the loop stops
// between lines, the state is saved, and the process ends by the signal
// after all. A timer calls a tick (the periodic save) while the input is
// read or waited for, also when no line comes.
#ifndef ADAPTBAND_MONITOR_INPUT_WATCH_H_
#define ADAPTBAND_MONITOR_INPUT_WATCH_H_

#include <chrono>

#include "stream/byte_source.h"

namespace adaptband {

class InputWatch {
 public:
  using Clock = std::chrono::steady_clock;

  // Sets the signal actions (after stream::startUp); 0, or an errno value.
  int install();

  // Standard input, watched: reads as ended once a signal was caught.
  stream::ByteSource source();

  // Calls tick(context) every seconds from now, between reads.
  void every(double seconds, void (*tick)(void*), void* context);

  // Whether a signal was caught: the line just read may be cut short and
  // is not taken.
  bool stopped() const;

  // Ends the process by the caught signal, its default action restored.
  void endBySignal() const;

 private:
  static ssize_t read(void* context, char* buffer, std::size_t capacity);
  static int wait(void* context);
  // Polls standard input and the signals until input is ready (0), a
  // signal was caught (0 too: stopped() tells), or poll fails (an errno).
  int waitForInput();

  Clock::duration period_{};
  Clock::time_point due_{};
  void (*tick_)(void*) = nullptr;
  void* context_ = nullptr;
};

}  // namespace adaptband

#endif  // ADAPTBAND_MONITOR_INPUT_WATCH_H_
